// The window's commands that reach the page view's input handling: the
// go-to flow and magnifying glass switches, the scroll commands that turn
// the page at its end, and the move commands that scroll by the key's step.

#include "viewer_commands/commandsfixture.h"

#include "gotoflow/gotoflowwidget.h"
#include "gotoflow/tessarypageflow3d.h"
#include "pageview/magnifyingglass.h"

#include <QScrollBar>

using Tessary::MainWindowViewer;

// A test asks windowAt() for a fresh window on a given page, triggers commands by id and reads the
// result from the page view. Settings are cleared before a test and the window is closed after it,
// so rows do not influence each other.
class TestInputActions : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it and the comic stays on disk while a
    // window may have it open.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowViewer> m_window;

    QString comicPath() const { return m_dir.filePath(QStringLiteral("Input 001.cbz")); }

    // Returns null when the comic or the page does not arrive, so callers must check before use.
    // m_window keeps the window in either case, which lets cleanup() close it.
    MainWindowViewer *windowAt(int page)
    {
        m_window = std::make_unique<MainWindowViewer>();
        m_window->show();
        // Opened as the window opens comics, which enables the commands.
        if (!CommandsFixture::openAtFirstPage(m_window.get(), comicPath()))
            return nullptr;
        // The page is waited for, since the tests then rely on its index and on the scroll range
        // its size gives.
        m_window->pageView()->goTo(uint(page));
        if (!CommandsFixture::waitForPage(m_window.get(), page))
            return nullptr;
        return m_window.get();
    }

    QAction *action(const QString &id) const { return m_window->actionById(id); }

private slots:
    void initTestCase()
    {
        qputenv("TESSARY_FLOW_RHI", "null");
        QVERIFY(m_dir.isValid());
        CommandsFixture::prepare();
        QVERIFY(ViewerFixtures::writeComic(comicPath(), 8, QSize(300, 450)));
    }
    void init() { CommandsFixture::forgetSettings(); }
    void cleanup()
    {
        // Runs after a failed test too, when there may be no window.
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    void switches()
    {
        MainWindowViewer *window = windowAt(2);
        QVERIFY(window);
        Viewer *view = window->pageView();
        action(QStringLiteral("SHOW_FLOW_ACTION_T"))->trigger();
        QVERIFY(view->goToFlowIsVisible());
        // The first frame makes the slides around the page it was given.
        QTRY_COMPARE(view->goToFlowWidget()->pageFlow()->centerIndex(), 2);
        action(QStringLiteral("SHOW_FLOW_ACTION_T"))->trigger();
        QVERIFY(!view->goToFlowIsVisible());

        QAction *glass = action(QStringLiteral("SHOW_MAGNIFYING_GLASS_ACTION_T"));
        glass->trigger();
        QVERIFY(view->magnifyingGlassIsVisible());
        QVERIFY(glass->isChecked());
        action(QStringLiteral("SIZE_UP_MGLASS_ACTION_T"))->trigger();
        // One step up from 350 x 175: 30 wider and 15 higher.
        QCOMPARE(view->magnifyingGlass()->glassSize(), QSize(380, 190));
        glass->trigger();
        QVERIFY(!view->magnifyingGlassIsVisible());
        QVERIFY(!glass->isChecked());
    }

    void scrollCommandsTurnAtTheEnd_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("page");
        QTest::newRow("scroll forward") << "AUTO_SCROLL_FORWARD_ACTION_T" << 3;
        QTest::newRow("scroll backward") << "AUTO_SCROLL_BACKWARD_ACTION_T" << 1;
        QTest::newRow("forward, horizontal first") << "AUTO_SCROLL_FORWARD_HORIZONTAL_FIRST_ACTION_T" << 3;
        QTest::newRow("backward, horizontal first") << "AUTO_SCROLL_BACKWARD_HORIZONTAL_FIRST_ACTION_T" << 1;
        QTest::newRow("forward, vertical first") << "AUTO_SCROLL_FORWARD_VERTICAL_FIRST_ACTION_T" << 3;
        QTest::newRow("backward, vertical first") << "AUTO_SCROLL_BACKWARD_VERTICAL_FIRST_ACTION_T" << 1;
    }
    // A fitted page has no range: every scroll command is at its end.
    void scrollCommandsTurnAtTheEnd()
    {
        QFETCH(QString, id);
        QFETCH(int, page);
        MainWindowViewer *window = windowAt(2);
        QVERIFY(window);
        action(id)->trigger();
        // Read straight after the trigger, without waiting: the index has to change at once,
        // before the new page is loaded.
        QCOMPARE(window->pageView()->pageBuffer()->getIndex(), page);
    }

    void moveCommands_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("dy");
        QTest::newRow("move down") << "MOVE_DOWN_ACTION_T" << 1;
        QTest::newRow("move up") << "MOVE_UP_ACTION_T" << -1;
    }
    void moveCommands()
    {
        QFETCH(QString, id);
        QFETCH(int, dy);
        // Written before the window is made, so that the page opens with this fit and is taller
        // than the view.
        CommandsFixture::writeSetting(QStringLiteral("FITMODE"), 1);
        MainWindowViewer *window = windowAt(2);
        QVERIFY(window);
        QScrollBar *bar = window->pageView()->verticalScrollBar();
        // Moving down ends two steps from the top; with a shorter range the maximum would cut the
        // move off and hide a wrong step.
        QVERIFY(bar->maximum() > 2 * bar->singleStep());
        // One step from the top leaves room both ways: down ends at two steps, up at exactly 0.
        bar->setValue(bar->singleStep());
        action(id)->trigger();
        QCOMPARE(bar->value(), bar->singleStep() + dy * bar->singleStep());
    }
};

QTEST_MAIN(TestInputActions)
#include "tst_inputactions.moc"
