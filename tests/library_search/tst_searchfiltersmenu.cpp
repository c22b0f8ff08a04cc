// The search filters menu: the query each entry hands over, the number of
// days read at each click, and the help dialogs it opens and that delete
// themselves.

#include "search/searchfiltersmenu.h"
#include "search/searchsyntaxdialog.h"
#include "support/windowwait.h"

#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct MenuFixture
{
    QTemporaryDir dir;
    QSettings settings { dir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat };
    QWidget window;
    QStringList applied;
    QMenu *menu = nullptr;

    MenuFixture()
    {
        settings.beginGroup(QStringLiteral("libraryConfig"));
        menu = createSearchFiltersMenu(&window, &settings, [this](const QString &query) { applied << query; });
    }

    QAction *entry(const QString &text) const
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

} // namespace

class TestSearchFiltersMenu : public QObject
{
    Q_OBJECT

private slots:
    void entries()
    {
        MenuFixture f;
        QCOMPARE(f.menu->parent(), &f.window);
        QCOMPARE(f.menu->title(), QStringLiteral("Search filters"));
        QCOMPARE(f.menu->minimumWidth(), 190);
        QStringList texts;
        for (const QAction *action : f.menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        QCOMPARE(texts, (QStringList { "Unread", "In progress", "Highly rated", "Recently added", "--",
                                       "Search syntax…" }));
    }

    void queries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("query");
        QTest::newRow("unread") << "Unread" << "read:false";
        QTest::newRow("in progress") << "In progress" << "hasBeenOpened:true AND read:false";
        QTest::newRow("highly rated") << "Highly rated" << "rating>=4";
        QTest::newRow("recently added, no key") << "Recently added" << "added>1";
    }

    void queries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, query);
        MenuFixture f;
        QVERIFY(f.entry(entry));
        f.entry(entry)->trigger();
        QCOMPARE(f.applied, QStringList { query });
    }

    // The days are read at each click, from the group the caller began;
    // the menu is the same one throughout.
    void recentDaysReadAtClick()
    {
        MenuFixture f;
        QAction *recent = f.entry(QStringLiteral("Recently added"));
        f.settings.setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 7);
        recent->trigger();
        f.settings.setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 30);
        recent->trigger();
        f.settings.remove(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"));
        recent->trigger();
        QCOMPARE(f.applied, (QStringList { "added>7", "added>30", "added>1" }));
        QCOMPARE(f.entry(QStringLiteral("Recently added")), recent);
    }

    // Each choice opens a dialog of its own on the menu's parent, window
    // modal and not blocking; closing one deletes it and leaves the other.
    void syntaxDialogs()
    {
        MenuFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestSupport::windowWaitMs));
        QAction *syntax = f.entry(QStringLiteral("Search syntax…"));
        syntax->trigger();
        syntax->trigger();
        const QList<SearchSyntaxDialog *> dialogs = f.window.findChildren<SearchSyntaxDialog *>();
        QCOMPARE(dialogs.size(), 2);
        QPointer<SearchSyntaxDialog> first = dialogs.at(0);
        QPointer<SearchSyntaxDialog> second = dialogs.at(1);
        QVERIFY(first->isVisible() && second->isVisible());
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(f.applied.isEmpty());

        first->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!second.isNull());
        second->close();
        QTRY_VERIFY(second.isNull());
    }
};

QTEST_MAIN(TestSearchFiltersMenu)
#include "tst_searchfiltersmenu.moc"
