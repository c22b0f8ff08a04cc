// The lists side bar's dialogs and the export's progress dialog on a real
// display, in the light and the dark theme, one screenshot each, kept for a
// person to judge; the test checks that no text is cut off. Then the side
// bar's text boxes as the coordinator asks them: their whole title shown by
// the window manager, their field named as its label reads.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "listsfixture.h"

#include "support/accessiblelabels.h"
#include "support/darkpalette.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"

#include "reading_lists/addlabeldialog.h"
#include "reading_lists/delayedprogressdialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "reading_lists/smartlistdialog.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The test class holds two data-driven tests. The sheet test runs once per theme row and shows
// dialogs one after another over a library that initTestCase fills and the rows share. The
// textBoxes test builds a fresh library for each row and lets the coordinator open its own input
// box, which a handler registered beforehand measures and rejects. Both skip when no usable
// display is reported.
class TestReadingListDialogsSheet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ListsFixture::Library> m_library;
    // Theme of the current sheet row. It has to be set before shoot runs, because shoot compares
    // the dialog's background with it.
    bool m_dark = false;

    // A failed check returns from this helper only. The row is then marked as failed, but sheet
    // goes on and still takes the pictures of the remaining dialogs.
    void shoot(QWidget *dialog, const QString &name)
    {
        QVERIFY(DisplayTest::showAndWait(dialog));
        QTest::qWait(100);
        const QStringList clipped = DisplayTest::clippedTexts(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // A corner shows the dialog's own background, dark on the dark desktop.
        const QColor background = dialog->grab().toImage().pixelColor(dialog->width() - 3, dialog->height() - 3);
        // Lightness runs from 0 to 255, so 128 splits it in half: a background of 45 counts as
        // dark, one of 240 as light.
        QCOMPARE(background.lightness() < 128, m_dark);
        QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    }

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        m_library = std::make_unique<ListsFixture::Library>();
        QVERIFY(m_library->create(
                { CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }));
        ReadingListModel &model = m_library->model;
        // The index is used as a parent straight away, before other rows are added, since a plain
        // QModelIndex is not kept up to date when its model changes.
        const QModelIndex series = model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Series"));
        QVERIFY(model.addListFolder(ListFolderKind::ReadingList, series, QStringLiteral("Crossovers")).isValid());
        QVERIFY(model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Events")).isValid());
        model.addReadingList(QStringLiteral("Civil War"), {});
    }
    void cleanupTestCase() { m_library.reset(); }

    void sheet_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void sheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        m_dark = themeName == QLatin1String("dark");
        // The palette and theme are set before the first dialog is constructed, so each dialog is
        // built under the row's colours.
        useDesktopPaletteFor(themeName);
        LibraryWidgetsTest::useBuiltinTheme(themeName);
        // Keeps the rows' pictures apart: the dark row saves smart_list_dark, for instance.
        const QString suffix = QLatin1Char('_') + themeName;

        {
            SmartListDialog dialog(nullptr, QStringLiteral("Unread Saga"), QStringLiteral("series:Saga read:false"));
            shoot(&dialog, QStringLiteral("smart_list") + suffix);
        }
        {
            NewListFolderDialog dialog;
            dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Summer events"));
            shoot(&dialog, QStringLiteral("new_folder") + suffix);
        }
        {
            MoveToFolderDialog dialog(&m_library->model, m_library->item(QStringLiteral("Civil War")));
            auto *tree = dialog.findChild<QTreeWidget *>();
            // Crossovers lies inside Series, so the search has to be recursive; without that flag
            // only top-level items are compared. With no match, value(0) gives a null item instead
            // of reading past the end of the list.
            tree->setCurrentItem(tree->findItems(QStringLiteral("Crossovers"), Qt::MatchRecursive).value(0));
            shoot(&dialog, QStringLiteral("move_to_folder") + suffix);
        }
        {
            AddLabelDialog dialog;
            dialog.findChild<QLineEdit *>()->setText(QStringLiteral("To read next"));
            shoot(&dialog, QStringLiteral("add_label") + suffix);
        }
        {
            QWidget window;
            window.resize(640, 420);
            QVERIFY(DisplayTest::showAndWait(&window));
            // The dialog is on the heap and deletes itself some time after finish, so a QPointer
            // is needed to watch it without being left dangling.
            QPointer<DelayedProgressDialog> progress(
                    new DelayedProgressDialog(&window, QStringLiteral("Exporting reading list..."), 40));
            progress->setValue(17);
            // The inner dialog may not be there yet, so its pointer is tested before its
            // visibility, and both are polled for up to ten seconds.
            QTRY_VERIFY_WITH_TIMEOUT(progress->progressDialog() && progress->progressDialog()->isVisible(), 10000);
            shoot(progress->progressDialog(), QStringLiteral("export_progress") + suffix);
            progress->finish({});
            // The pointer turning null proves that the dialog is gone while its parent window
            // still exists.
            QTRY_VERIFY_WITH_TIMEOUT(progress.isNull(), 10000);
        }
    }

    // The command picks the coordinator call in textBoxes, and with its blanks turned into
    // underscores it names the screenshot: "new list" becomes text_box_new_list.
    void textBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("new reading list") << "new list"
                                          << "Add new reading lists"
                                          << "List name";
        QTest::newRow("new folder in a folder") << "new folder"
                                                << "New folder"
                                                << "Folder name";
        QTest::newRow("rename folder") << "rename folder"
                                       << "Rename folder"
                                       << "Folder name";
        QTest::newRow("rename list") << "rename list"
                                     << "Rename list name"
                                     << "List name";
    }

    // The input box opens and closes within the coordinator call, so its answer must be registered
    // first and the findings can be checked only after the call returns.
    void textBoxes()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, fieldName);
        useDesktopPaletteFor(QStringLiteral("light"));
        ListsFixture::CoordinatedLibrary library;
        QVERIFY(library.create(
                { CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }));
        const QModelIndex folder = library.model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Events"));
        library.model.addReadingList(QStringLiteral("Civil War"), {});

        struct Box
        {
            QString title;
            QString fieldName;
            QStringList misnamed;
            int titleWidth = 0; // the title in a bold font of the box's size
            int titleRoom = 0; // between the window's icon and its buttons
            QString shot;
        };
        // Shared with the handler, which holds its own reference. The handler only records: a
        // failing QVERIFY there would return before reject and leave the box open.
        auto box = std::make_shared<Box>();
        const QString shotName = QStringLiteral("text_box_") + QString(command).replace(QLatin1Char(' '), QLatin1Char('_'));
        ModalAnswer::Scope answers;
        answers.when<QInputDialog>(std::function<void(QInputDialog *)>([box, shotName](QInputDialog *dialog) {
            box->title = dialog->windowTitle();
            box->misnamed = AccessibleLabels::misnamedControls(dialog);
            if (auto *field = dialog->findChild<QLineEdit *>())
                box->fieldName = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
            QFont bold = dialog->font();
            bold.setBold(true);
            box->titleWidth = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
            // The frame's size is known only once the window manager has decorated the window. If
            // that takes over ten seconds, titleRoom stays 0 and the width check below fails.
            if (QTest::qWaitFor([dialog] { return !DisplayTest::frameExtents(dialog->winId()).isNull(); }, 10000)) {
                // The title bar holds the window's icon and three buttons,
                // each at most as wide as the bar is high.
                const QMargins frame = DisplayTest::frameExtents(dialog->winId());
                // Four squares of the bar's height are taken off the full width. A box 300 wide
                // with side borders of 1 and a bar of 30 leaves 300 + 1 + 1 - 120 = 182 pixels.
                box->titleRoom = dialog->width() + frame.left() + frame.right() - 4 * frame.top();
            }
            QTest::qWait(200);
            box->shot = DisplayTest::saveScreenshot(shotName);
            // Comes last, as it closes the box that was just photographed and lets the coordinator
            // call return.
            dialog->reject();
        }));
        if (command == QLatin1String("new list")) {
            library.coordinator->addReadingList();
        } else if (command == QLatin1String("new folder")) {
            // The call takes no index, so the folder is made the current one beforehand.
            library.current = folder;
            library.coordinator->addListFolder();
        } else if (command == QLatin1String("rename folder")) {
            library.coordinator->renameList(folder);
        } else {
            library.coordinator->renameList(library.item(QStringLiteral("Civil War")));
        }
        // Checked first: had no box opened, the values below would be blank defaults.
        QVERIFY(answers.allGiven());
        QCOMPARE(box->title, title);
        QCOMPARE(box->fieldName, fieldName);
        QVERIFY2(box->misnamed.isEmpty(), qPrintable(box->misnamed.join(QLatin1Char('\n'))));
        // Without this, a box that was never measured would pass the next check with 0 >= 0.
        QVERIFY(box->titleWidth > 0);
        QVERIFY2(box->titleRoom >= box->titleWidth,
                 qPrintable(QStringLiteral("the title needs %1 px, its bar has %2").arg(box->titleWidth).arg(box->titleRoom)));
        QVERIFY(!box->shot.isEmpty());
    }
};

QTEST_MAIN(TestReadingListDialogsSheet)
#include "tst_readinglistdialogssheet.moc"
