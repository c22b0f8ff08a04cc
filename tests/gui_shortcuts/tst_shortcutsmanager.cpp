// The shortcuts manager of one program's copy of common/gui: its defaults,
// the stored form of the user's choices (portable text; empty = no key,
// missing = the default) and the registered actions.

#include "shortcutstestsupport.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>

// QtTest finds the private slots through the meta-object and runs them in the order declared.
// TESSARY_GUI_VIEWER and TESSARY_GUI_LIBRARY pick which table of defaults is compiled in; the
// tests outside those blocks run in either build, so an id used there may have a default in one
// program and none in the other. All tests share the one manager object, so whatever a test
// registers with it lasts until it is replaced.
class TestShortcutsManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test and so ahead of the first call that asks the manager for
    // its settings path.
    void initTestCase() { ShortcutsTest::nameTheApplication(); }
    // Runs before each test and each data row. The rows that expect a default need this: a choice
    // left over from an earlier row would be read in its place.
    void init() { ShortcutsTest::forgetStoredShortcuts(); }

    void instanceIsOne()
    {
        // Compares addresses, not contents.
        QCOMPARE(&ShortcutsManager::instance(), &ShortcutsManager::instance());
    }

    void settingsFileIsTheProgramsOwn()
    {
        const QString path = ShortcutsManager::settingsFilePath();
        // Both sides go through absolutePath(), so a relative or differently spelled folder name
        // doesn't fail the comparison.
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(ShortcutsTest::dataFolder()).absolutePath());
#if defined(TESSARY_GUI_VIEWER)
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Tessary.ini"));
#else
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("TessaryLibrary.ini"));
#endif
    }

#if defined(TESSARY_GUI_LIBRARY)
    void libraryDefaults_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("options") << "OPTIONS_ACTION_TL" << "C";
        QTest::newRow("search") << "FOCUS_SEARCH_LINE_ACTION_TL" << "Ctrl+F";
        QTest::newRow("open comic") << "OPEN_COMIC_ACTION_TL" << "Return";
        QTest::newRow("help") << "HELP_ABOUT_ACTION_TL" << "F1";
        QTest::newRow("root, a digit") << "SET_ROOT_INDEX_ACTION_TL" << "0";
        QTest::newRow("expand, plus") << "EXPAND_ALL_NODES_ACTION_TL" << "+";
        // The id with one L is the one that carries the key. The correct spelling is an unknown id
        // and gives an empty string. Ids are also the keys in the settings file, so respelling one
        // would lose the choices stored under it.
        QTest::newRow("collapse, spelled so") << "COLAPSE_ALL_NODES_ACTION_TL" << "-";
        QTest::newRow("collapse, spelled right") << "COLLAPSE_ALL_NODES_ACTION_TL" << "";
        QTest::newRow("quit") << "QUIT_ACTION_TL" << "Ctrl+Q";
        QTest::newRow("comics view") << "TOGGLE_COMICS_VIEW_ACTION_TL" << "V";
        // An id without a default and an id of the other program both read as an empty string, so
        // getShortcut() alone can't tell them apart.
        QTest::newRow("no default") << "ADD_FOLDER_ACTION_TL" << "";
        QTest::newRow("a viewer id") << "NEXT_ACTION_T" << "";
    }

    void libraryDefaults()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // Nothing is stored at this point, so the answer comes from the table of defaults.
        QCOMPARE(ShortcutsManager::instance().getShortcut(id), expected);
    }

    void libraryTableHasSixteenKeysAllDistinct()
    {
        const QMap<QString, QKeySequence> defaults = ShortcutsManager::instance().defaultShortcuts();
        // Adding or dropping a default has to be matched here and in the count of distinct keys
        // below.
        QCOMPARE(defaults.size(), 16);
        QSet<QString> keys;
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            // Keeps viewer ids, which end in _T, out of this table. The message names the id that
            // failed.
            QVERIFY2(it.key().endsWith(QLatin1String("_ACTION_TL")), qPrintable(it.key()));
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            // toString() without a format gives portable text, so the comparison doesn't depend on
            // the platform's key names.
            keys.insert(it.value().toString());
        }
        // The set drops duplicates: if two ids shared "C", it would hold 15 keys instead of 16.
        QCOMPARE(keys.size(), 16);
    }
#endif

#if defined(TESSARY_GUI_VIEWER)
    void viewerDefaults_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open") << "OPEN_ACTION_T" << "O";
        // This id lacks the _ACTION part, which is why the viewer's table is checked for the
        // ending _T alone.
        QTest::newRow("latest, no _ACTION") << "OPEN_LATEST_COMIC_T" << "Ctrl+R";
        QTest::newRow("previous comic") << "OPEN_PREVIOUS_COMIC_ACTION_T" << "Ctrl+Left";
        QTest::newRow("previous page") << "PREV_ACTION_T" << "Left";
        QTest::newRow("next page") << "NEXT_ACTION_T" << "Right";
        QTest::newRow("help") << "HELP_ABOUT_ACTION_T" << "F1";
        QTest::newRow("escape") << "CLOSE_ACTION_T" << "Esc";
        QTest::newRow("zoom in, plus") << "ZOOM_PLUS_ACTION_T" << "+";
        QTest::newRow("zoom out, minus") << "ZOOM_MINUS_ACTION_T" << "-";
        QTest::newRow("reset zoom") << "RESET_ZOOM_ACTION_T" << "Ctrl+0";
        QTest::newRow("autoscroll, space") << "AUTO_SCROLL_FORWARD_ACTION_T" << "Space";
        QTest::newRow("offset left") << "OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T" << "Ctrl+Shift+Left";
        QTest::newRow("glass size up") << "SIZE_UP_MGLASS_ACTION_T" << "]";
        QTest::newRow("glass size down") << "SIZE_DOWN_MGLASS_ACTION_T" << "[";
        QTest::newRow("glass zoom in") << "ZOOM_IN_MGLASS_ACTION_T" << "*";
        QTest::newRow("glass zoom out") << "ZOOM_OUT_MGLASS_ACTION_T" << "_";
        QTest::newRow("glass reset") << "RESET_MGLASS_ACTION_T" << "/";
        QTest::newRow("fit width has none") << "ADJUST_WIDTH_T" << "";
        QTest::newRow("save has none") << "SAVE_IMAGE_ACTION_T" << "";
        QTest::newRow("a library id") << "OPTIONS_ACTION_TL" << "";
    }

    void viewerDefaults()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(ShortcutsManager::instance().getShortcut(id), expected);
    }

    // 41 ids, each with a key no other has, so no default conflicts with another.
    void viewerTableHasFortyOneDistinctKeys()
    {
        const QMap<QString, QKeySequence> defaults = ShortcutsManager::instance().defaultShortcuts();
        QCOMPARE(defaults.size(), 41);
        QSet<QString> keys;
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            // A library id ends in _TL, so its last two characters are "TL" and it fails this
            // check too.
            QVERIFY2(it.key().endsWith(QLatin1String("_T")), qPrintable(it.key()));
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            keys.insert(it.value().toString(QKeySequence::PortableText));
        }
        QCOMPARE(keys.size(), 41);
    }
#endif

    // What a start reads for an id with a default, from what the file holds.
    void storedForm_data()
    {
        // Tells an absent entry from an empty one. The text can't do so by itself, since QString()
        // and "" compare equal.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The test's id has a default of the library manager's only; the
        // viewer's copy sees it as an id without one.
#if defined(TESSARY_GUI_LIBRARY)
        const QString defaultKey = QStringLiteral("C");
#else
        const QString defaultKey;
#endif
        // This row and the next differ only in whether an entry exists. In the library's build the
        // first gives "C" and the second gives no key; in the viewer's build both give an empty
        // string.
        QTest::newRow("missing: the default") << false << QString() << defaultKey;
        QTest::newRow("empty: no key") << true << "" << "";
        QTest::newRow("a letter") << true << "N" << "N";
        QTest::newRow("a chord") << true << "Ctrl+Shift+Left" << "Ctrl+Shift+Left";
        QTest::newRow("a symbol") << true << "]" << "]";
    }

    void storedForm()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const QString id = QStringLiteral("OPTIONS_ACTION_TL");
        // The missing row must write nothing: storing its empty text would create the entry and
        // turn the case into "no key".
        if (present) {
            // Written straight to the settings rather than with saveShortcut(), so reading is
            // tested apart from saving.
            ShortcutsTest::storedShortcuts()->setValue(id, stored);
        }
        QCOMPARE(ShortcutsManager::instance().getShortcut(id), expected);
        // The text and the key sequence must agree; fromString() of an empty string is an empty
        // sequence.
        QCOMPARE(ShortcutsManager::instance().shortcutFor(id), QKeySequence::fromString(expected));
    }

    void saveStoresPortableTextUnderTheId_data()
    {
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chord") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left) << "Ctrl+Shift+Left";
        QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << "Esc";
        QTest::newRow("plus") << QKeySequence(Qt::Key_Plus) << "+";
        // A cleared shortcut must be written as an entry with empty text. Leaving the entry out
        // would bring a default back.
        QTest::newRow("cleared") << QKeySequence() << "";
    }

    void saveStoresPortableTextUnderTheId()
    {
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, expected);
        QAction action;
        // saveShortcut() receives only the action, so the id to store under travels in the
        // action's data().
        action.setData(QStringLiteral("TEST_ACTION_TL"));
        action.setShortcut(shortcut);
        ShortcutsManager::instance().saveShortcut(&action);

        const auto settings = ShortcutsTest::storedShortcuts();
        // Needed for the cleared row: value() of an absent entry also turns into an empty string,
        // so the comparison below would pass even if nothing had been saved.
        QVERIFY(settings->contains(QStringLiteral("TEST_ACTION_TL")));
        QCOMPARE(settings->value(QStringLiteral("TEST_ACTION_TL")).toString(), expected);
        QCOMPARE(ShortcutsManager::instance().getShortcut(QStringLiteral("TEST_ACTION_TL")), expected);
    }

    // A key the user cleared stays cleared at the next start, default or not.
    void clearedKeyStaysClearedAfterARestart()
    {
        QAction action;
        action.setData(QStringLiteral("QUIT_ACTION_TL"));
        // In the library's build the action first holds Ctrl+Q, so the next line really takes a
        // default away. In the viewer's build the id has no default and the action is empty
        // already.
        action.setShortcut(ShortcutsManager::instance().shortcutFor(QStringLiteral("QUIT_ACTION_TL")));
        action.setShortcut(QKeySequence());
        ShortcutsManager::instance().saveShortcut(&action);

        // A second action plays the part of the one a new start would create; the process and the
        // manager stay the same.
        QAction restarted;
        restarted.setData(QStringLiteral("QUIT_ACTION_TL"));
        restarted.setShortcut(ShortcutsManager::instance().shortcutFor(QStringLiteral("QUIT_ACTION_TL")));
        QVERIFY(restarted.shortcut().isEmpty());
        // Looks at the bytes on disk, so an entry held only in memory would not do. The match ends
        // at the equals sign; that no key follows is shown by the check above.
        QVERIFY(ShortcutsTest::readFile(ShortcutsManager::settingsFilePath()).contains("QUIT_ACTION_TL="));
    }

    void restoringTheDefaultForgetsTheChoice()
    {
        QAction action;
        action.setData(QStringLiteral("OPTIONS_ACTION_TL"));
        // K differs from the default in either build (C in the library, none in the viewer), so
        // there is a real choice to undo.
        action.setShortcut(QKeySequence(Qt::Key_K));
        ShortcutsManager::instance().saveShortcut(&action);
        ShortcutsManager::instance().restoreDefaultShortcut(&action);

        // The action passed in is updated in place.
        QCOMPARE(action.shortcut(), ShortcutsManager::instance().defaultShortcut(QStringLiteral("OPTIONS_ACTION_TL")));
        // The entry is removed, not overwritten with the default's text, so the id reads as
        // "missing" again.
        QVERIFY(!ShortcutsTest::storedShortcuts()->contains(QStringLiteral("OPTIONS_ACTION_TL")));
    }

    // Each program writes only its own file.
    void onlyTheProgramsFileIsWritten()
    {
        QAction action;
        // A viewer id, used in the library's build as well: saving doesn't depend on the id having
        // a default there.
        action.setData(QStringLiteral("NEXT_ACTION_T"));
        action.setShortcut(QKeySequence(Qt::Key_N));
        ShortcutsManager::instance().saveShortcut(&action);

        const QString folder = QFileInfo(ShortcutsManager::settingsFilePath()).absolutePath();
        // The other program's file is looked for in two places: in its own folder beside this one,
        // and, just below, in this program's folder.
        const QString other = folder + QLatin1String("/../")
#if defined(TESSARY_GUI_VIEWER)
                + QLatin1String("TessaryLibrary/TessaryLibrary.ini");
        QVERIFY(!QFileInfo::exists(folder + QLatin1String("/TessaryLibrary.ini")));
#else
                + QLatin1String("Tessary/Tessary.ini");
        QVERIFY(!QFileInfo::exists(folder + QLatin1String("/Tessary.ini")));
#endif
        QVERIFY(!QFileInfo::exists(other));
        // Shows that the save did write a file; without this the two absences above would prove
        // nothing.
        QVERIFY(QFileInfo::exists(ShortcutsManager::settingsFilePath()));
    }

    void registeredActionsAreReplacedAndDropOutWhenDestroyed()
    {
        auto *first = new QAction(this);
        auto *second = new QAction(this);
        QAction third;
        ShortcutsManager::instance().registerActions({ first, second });
        QCOMPARE(ShortcutsManager::instance().getActions(), (QList<QAction *>{ first, second }));
        // No call to unregister is made: destroying the action must be enough to take it off the
        // list, or the manager would hand out a dangling pointer.
        delete first;
        QCOMPARE(ShortcutsManager::instance().getActions(), (QList<QAction *>{ second }));
        // The second action is still alive here, so its absence from the list shows that a new
        // registration replaces the old one instead of adding to it.
        ShortcutsManager::instance().registerActions({ &third });
        QCOMPARE(ShortcutsManager::instance().getActions(), (QList<QAction *>{ &third }));
        delete second;
        // Empties the list before the third action goes out of scope, since the manager outlives
        // this test.
        ShortcutsManager::instance().registerActions({});
    }
};

// The class is declared in this source, so its meta-object code comes from the .moc include that
// follows.
QTEST_MAIN(TestShortcutsManager)
#include "tst_shortcutsmanager.moc"
