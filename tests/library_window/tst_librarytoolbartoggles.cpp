// The library window's checkable tool-bar buttons as a screen reader uses
// them: its one action on such a button is "Toggle", and the command runs as
// it does for a click, once: the view selector's modes, the comics tool
// bar's marks and recent indicator, the flow view's "Hide comic flow" and
// the grid's "Show info". On a real display, with a screenshot of each row
// for a person to judge.

#include "windowfixture.h"

#include "support/displaytest.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// How far the window is from what the command shows; empty when it shows it.
using Effect = std::function<QString(WindowFixture &)>;
using ActionOf = QAction *(*)(WindowFixture &);

LibraryWindowActions &actions(WindowFixture &f)
{
    return *f.window->parts().actions;
}

Effect viewShown(Tessary::ComicsViewStatus status)
{
    return [status](WindowFixture &f) {
        if (f.manager->comicsViewStatus() == status && f.page() == f.manager->comicsView()
            && f.shown() == QLatin1String("comics"))
            return QString();
        return QStringLiteral("view %1 chosen, %2 shown").arg(int(f.manager->comicsViewStatus())).arg(f.shown());
    };
}

// What the grid's scene is told.
QVariant gridScene(const char *name)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        auto *scene = qobject_cast<QQuickView *>(window);
        if (scene && scene->source() == QUrl(QStringLiteral("qrc:/qml/GridComicsView.qml")))
            return scene->rootContext()->contextProperty(QLatin1String(name));
    }
    return {};
}

Effect gridSceneIs(const char *name, bool value)
{
    return [name, value](WindowFixture &) {
        const QVariant told = gridScene(name);
        return told == QVariant(value) ? QString() : QStringLiteral("the grid has %1 %2").arg(name, told.toString());
    };
}

// The flow view's own action, found by its text among the comics tool bar's.
QAction *toolBarAction(WindowFixture &f, const QString &text)
{
    for (QAction *action : f.window->parts().comicsToolbar->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

struct Row
{
    const char *name; // the button's text
    Tessary::ComicsViewStatus view; // shown before the toggle
    ActionOf action;
    Effect effect;
};

const QList<Row> &rows()
{
    using enum Tessary::ComicsViewStatus;
    static const QList<Row> table {
        { "Grid view", Flow, [](WindowFixture &f) { return actions(f).gridViewAction; }, viewShown(Grid) },
        { "Flow view", Grid, [](WindowFixture &f) { return actions(f).flowViewAction; }, viewShown(Flow) },
        { "Info view", Grid, [](WindowFixture &f) { return actions(f).infoViewAction; }, viewShown(Info) },
        { "Hide comic flow", Flow, [](WindowFixture &f) { return toolBarAction(f, QStringLiteral("Hide comic flow")); },
          [](WindowFixture &f) {
              auto *splitter = f.manager->comicsView()->findChild<QSplitter *>();
              const int flowHeight = splitter ? splitter->sizes().value(0, -1) : -1;
              return flowHeight == 0 ? QString() : QStringLiteral("the flow is %1 high").arg(flowHeight);
          } },
        { "Show/Hide marks", Grid, [](WindowFixture &f) { return actions(f).showHideMarksAction; },
          gridSceneIs("show_marks", false) },
        { "Show/Hide recent indicator", Grid, [](WindowFixture &f) { return actions(f).showHideRecentIndicatorAction; },
          [](WindowFixture &f) {
              return f.window->parts().comicModel->showRecent() ? QStringLiteral("recent comics marked") : QString();
          } },
        { "Show info", Grid, [](WindowFixture &f) { return toolBarAction(f, QStringLiteral("Show info")); },
          gridSceneIs("showInfo", true) },
    };
    return table;
}

// The shown tool button of the window that stands for the action.
QToolButton *buttonFor(WindowFixture &f, const QAction *action)
{
    for (QToolButton *button : f.window->findChildren<QToolButton *>()) {
        if (button->defaultAction() == action && button->isVisible())
            return button;
    }
    return nullptr;
}

// The window on a folder of comics in the view.
bool showInView(WindowFixture &f, Tessary::ComicsViewStatus view)
{
    f.window->move(20, 30);
    if (!DisplayTest::showAndWait(f.window.get()))
        return false;
    f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
    f.manager->selectComicsView(view);
    return QTest::qWaitFor(
            [&] { return f.manager->comicsViewStatus() == view && f.shown() == QLatin1String("comics"); }, 20000);
}

} // namespace

class TestLibraryToolBarToggles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // Every checkable button shown in any view has a row below.
    void everyCheckableButtonHasARow()
    {
        QStringList named;
        for (const Row &row : rows())
            named << QLatin1String(row.name);
        WindowFixture f;
        for (const auto view : { Tessary::Grid, Tessary::Flow, Tessary::Info }) {
            QVERIFY(showInView(f, view));
            for (QToolButton *button : f.window->findChildren<QToolButton *>()) {
                if (button->isVisible() && button->isCheckable() && button->defaultAction())
                    QVERIFY2(named.contains(button->text()), qPrintable(button->text()));
            }
        }
    }

    void toggleRunsTheCommand_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < rows().size(); ++row)
            QTest::newRow(rows().at(row).name) << row;
    }

    void toggleRunsTheCommand()
    {
        QFETCH(int, row);
        const Row &test = rows().at(row);
        WindowFixture f;
        QVERIFY(showInView(f, test.view));
        QAction *action = test.action(f);
        QVERIFY(action);
        QToolButton *button = buttonFor(f, action);
        QVERIFY(button && button->isCheckable());
        QVERIFY(!test.effect(f).isEmpty());
        const bool wasChecked = action->isChecked();

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
        QSignalSpy triggered(action, &QAction::triggered);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());

        QCOMPARE(triggered.size(), 1);
        QCOMPARE(action->isChecked(), !wasChecked);
        QTRY_VERIFY2_WITH_TIMEOUT(test.effect(f).isEmpty(), qPrintable(test.effect(f)), 20000);
        // The buttons say what is shown: a mode chosen unpresses the others.
        for (QToolButton *other : f.window->findChildren<QToolButton *>()) {
            if (other->defaultAction() && other->isCheckable())
                QVERIFY2(other->isChecked() == other->defaultAction()->isChecked(), qPrintable(other->text()));
        }
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("toggle_%1").arg(row, 2, 10, QLatin1Char('0'))).isEmpty());
    }

    // Toggling the mode shown keeps it: one mode is always chosen.
    void shownModeStaysChosen()
    {
        WindowFixture f;
        QVERIFY(showInView(f, Tessary::Grid));
        QAction *grid = actions(f).gridViewAction;
        QToolButton *button = buttonFor(f, grid);
        QVERIFY(button);
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
        QVERIFY(grid->isChecked());
        QVERIFY(button->isChecked());
        QCOMPARE(f.manager->comicsViewStatus(), Tessary::Grid);
    }

    // A click on a mode button still runs its command once.
    void clickRunsTheCommandOnce()
    {
        WindowFixture f;
        QVERIFY(showInView(f, Tessary::Grid));
        QAction *info = actions(f).infoViewAction;
        QSignalSpy triggered(info, &QAction::triggered);
        QTest::mouseClick(buttonFor(f, info), Qt::LeftButton);
        QCOMPARE(triggered.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(viewShown(Tessary::Info)(f).isEmpty(), 20000);
    }
};

QTEST_MAIN(TestLibraryToolBarToggles)
#include "tst_librarytoolbartoggles.moc"
