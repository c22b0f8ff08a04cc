// The import dialog on a fixture library: one file, several files with a
// broken one, damaged files, an unreadable library, the list name and its
// clash note, an empty list, the context menu, the find-comic page and a
// failed import under an outside lock. Screenshots of the entries page with
// an open detail panel and of the find-comic page go to the artefacts.

#include "cbl/cblentriesview.h"
#include "cbl/cblentrydetail.h"
#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimportdialog.h"
#include "cbl/cblreader.h"
#include "cblfixtures.h"
#include "logcapture.h"
#include "support/windowwait.h"

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Each book meets a different case in the library that init() builds: "Saga" has one comic,
// "Batman" has two candidates, "Nowhere" has none and "Lazarus" has only a placeholder. The row
// numbers 0 to 3 in the tests follow this order.
const QByteArray fourBooks = "<?xml version=\"1.0\"?>\n<ReadingList>\n  <Name>%NAME%</Name>\n  <Books>\n"
                             "    <Book Series=\"Saga\" Number=\"1\" Volume=\"2012\"/>\n"
                             "    <Book Series=\"Batman\" Number=\"5\"/>\n"
                             "    <Book Series=\"Nowhere\" Number=\"1\"/>\n"
                             "    <Book Series=\"Lazarus\" Number=\"1\" Year=\"2013\"/>\n"
                             "  </Books>\n</ReadingList>\n";

// A label is found by its object name: its text is what a reader hears.
QLabel *labelled(QWidget &root, const QString &objectName)
{
    return root.findChild<QLabel *>(objectName);
}

// The widget type narrows the search before the accessible name decides, so a caller asks for a
// QLineEdit or QTreeView of that name. The result is null when there is none.
template<typename Widget> Widget *named(QWidget &root, const QString &name)
{
    for (Widget *widget : root.findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// Returns the first button with exactly this text. Both the entry detail and the find-comic page
// have a "Use this comic" button, so pass the page as root where the dialog would be too wide.
QPushButton *button(QWidget &root, const QString &text)
{
    for (QPushButton *candidate : root.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The filters are recognised by being checkable, so another checkable push button anywhere in the
// dialog would turn up in this list and fail the comparisons.
QStringList filterTexts(QWidget &root)
{
    QStringList texts;
    for (QPushButton *candidate : root.findChildren<QPushButton *>()) {
        if (candidate->isCheckable())
            texts.append(candidate->text());
    }
    return texts;
}

// Answers the next QMessageBox with OK, from the event loop that its exec runs.
class MessageAnswerer : public QObject
{
public:
    // exec() does not return until the box is closed, so the answerer has to exist before the
    // click that opens the box. The timer keeps running, so every box shown during its life is
    // answered and recorded.
    MessageAnswerer()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                // A box that is closed but not yet deleted is still a top-level widget; the check
                // for visibility keeps it from being recorded twice.
                if (box && box->isVisible()) {
                    texts.append(box->windowTitle() + u'|' + box->text());
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// The texts of the next context menu ("-" for a disabled item), closed unused.
class MenuReader : public QObject
{
public:
    // Has to exist before the menu opens, because the test is held up inside the menu until this
    // timer closes it. When no menu opens, items stays empty.
    MenuReader()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    items.append((action->isEnabled() ? QString() : QStringLiteral("-")) + action->text());
            }
            menu->close();
            // Reads one menu only; a test that opens another one creates a new reader.
            m_timer.stop();
        });
        m_timer.start();
    }
    QStringList items;

private:
    QTimer m_timer;
};

} // namespace

// init() runs before every test, so imports, choices and extra lists of one test cannot change the
// counts that another expects.
class TestCblImportDialog : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it; the replaced directory is deleted together
    // with its library and list files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_library;
    // Gives lists without a name of their own distinct files, list1.cbl, list2.cbl and so on,
    // since one test may write several.
    int m_files = 0;

    // An empty path is returned when the file could not be written.
    QString writeList(const QByteArray &bytes, const QString &name = QString())
    {
        const QString path = m_dir->filePath(name.isEmpty() ? QStringLiteral("list%1.cbl").arg(++m_files) : name);
        return LibraryFixtures::writeFile(path, bytes) ? path : QString();
    }
    QString listWithName(const QString &name)
    {
        // The replacement works in place, so it is done on a copy of the shared template. The name
        // goes into the XML as it is and must not contain characters such as "<" or "&".
        return writeList(QByteArray(fourBooks).replace("%NAME%", name.toUtf8()));
    }
    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(m_library, statement); }

    // "Skip" becomes enabled when a file has finished loading, whether it succeeded or not. This
    // also works with a single file, where the button is hidden but still has its enabled state.
    // After moving to the next file, the dialog has to disable the button at once, or this would
    // return on the old state.
    static bool waitForLoad(CblImportDialog &dialog)
    {
        QPushButton *skip = button(dialog, QStringLiteral("Skip"));
        return QTest::qWaitFor([skip] { return skip->isEnabled(); }, 30000);
    }
    static QString statusText(CblImportDialog &dialog) { return labelled(dialog, QStringLiteral("status"))->text(); }
    // The tests tell the pages by index: 0 shows the status text, 1 the entries and 2 the
    // find-comic page.
    static int page(CblImportDialog &dialog) { return dialog.findChild<QStackedWidget *>()->currentIndex(); }

private slots:
    void init();
    void singleFile();
    void threeFilesOneBroken();
    void damagedFile();
    void unreadableLibrary();
    void proposedName();
    void nameClash();
    void emptyList();
    void contextMenu();
    void findComicAndBack();
    void failedImportKeepsChoices();
    void filtersToggledByAssistiveTechnology();
    void labelsAreReadAsTheirTexts();
    void screenshots();
};

// A fresh library for each test: an import adds placeholders that the next
// load would offer as candidates.
void TestCblImportDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_library = m_dir->filePath(QStringLiteral("library"));
    // Two "Batman" comics with the same number in different folders make that entry ambiguous.
    QVERIFY(CblFixtures::createLibrary(
            m_library,
            {
                    CblFixtures::comic("saga1", "Saga", "1", "2012", "1/1/2012", "", "", true, "Image"),
                    CblFixtures::comic("batman5-a", "Batman", "5", "", "", "", "", true, "DC"),
                    CblFixtures::comic("batman5-b", "Batman", "5", "", "", "", "", true, "DC/Other"),
            }));
    QVERIFY(CblFixtures::addPlaceholder(m_library, "lazarus", "Lazarus", "1", "", "1/1/2013") != 0);
    QVERIFY(sql("INSERT INTO reading_list (name) VALUES ('Civil War')").isEmpty());
    // A nested list, used by nameClash() to show that only top-level names count as a clash.
    QVERIFY(sql("INSERT INTO reading_list (name, parentId) VALUES ('Child Name', (SELECT id FROM reading_list WHERE "
                "name = 'Civil War'))")
                    .isEmpty());
}

void TestCblImportDialog::singleFile()
{
    const QString path = listWithName(QStringLiteral("One list"));
    CblImportDialog dialog({ path }, m_library);
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import reading lists — %1").arg(QFileInfo(path).fileName()));
    // isHidden() reports whether the widget itself was hidden, so it can be used on a dialog that
    // is never shown, where isVisible() is false for every widget.
    QVERIFY(button(dialog, QStringLiteral("Skip"))->isHidden());
    // Checked before waitForLoad runs the event loop, while the dialog is still matching.
    QVERIFY(!button(dialog, QStringLiteral("Import"))->isEnabled());
    QVERIFY(statusText(dialog).startsWith(QStringLiteral("Matching the books of %1").arg(QFileInfo(path).fileName())));
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(page(dialog), 1);
    QVERIFY(button(dialog, QStringLiteral("Import"))->isEnabled());
    QCOMPARE(named<QLineEdit>(dialog, QStringLiteral("Name"))->text(), QStringLiteral("One list"));
    // "Matched" counts the Saga comic and the Lazarus placeholder. A placeholder is a match but no
    // comic, so the count below is 1 of 4 and not 2.
    QCOMPARE(filterTexts(dialog),
             (QStringList { "All (4)", "Matched (2)", "Ambiguous (1)", "Missing (1)", "Changed by you (0)" }));
    QCOMPARE(labelled(dialog, QStringLiteral("entryCount"))->text(), QStringLiteral("1 of 4 have a comic"));
    QVERIFY(labelled(dialog, QStringLiteral("nameClash"))->isHidden());

    // The blanks around the name are removed before the import, so both the signal and the
    // database have "My List".
    named<QLineEdit>(dialog, QStringLiteral("Name"))->setText(QStringLiteral("  My List  "));
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.first().at(1).toString(), QStringLiteral("My List"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const quint64 id = imported.first().at(0).value<ReadingListId>().value;
    // All four books become entries, the missing and the ambiguous one included.
    QCOMPARE(
            sql(QStringLiteral("SELECT name || '|' || (SELECT COUNT(*) FROM reading_list_entry WHERE reading_list_id = "
                               "%1) FROM reading_list WHERE id = %1")
                        .arg(id)),
            QStringList { "My List|4" });
}

void TestCblImportDialog::threeFilesOneBroken()
{
    const QString first = listWithName(QStringLiteral("First"));
    const QString dangling = m_dir->filePath(QStringLiteral("dangling.cbl"));
    // The link points to a file that does not exist, so the path can be listed but not opened.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere.cbl")), dangling));
    const QString third = listWithName(QStringLiteral("Third"));
    CblImportDialog dialog({ first, dangling, third }, m_library);
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("(1 of 3)")));
    QVERIFY(!button(dialog, QStringLiteral("Skip"))->isHidden());
    QVERIFY(waitForLoad(dialog));
    // A successful import moves on to the next file by itself; only the last one would close the
    // dialog.
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("dangling.cbl (2 of 3)")));
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(statusText(dialog), QStringLiteral("The file cannot be opened."));
    QCOMPARE(page(dialog), 0);
    QVERIFY(!button(dialog, QStringLiteral("Import"))->isEnabled());
    QVERIFY(labelled(dialog, QStringLiteral("entryCount"))->isHidden());
    button(dialog, QStringLiteral("Skip"))->click();
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("(3 of 3)")));
    // On the last file there is nothing to skip to, so the button is hidden and "Close" ends the
    // dialog.
    QVERIFY(button(dialog, QStringLiteral("Skip"))->isHidden());
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(named<QLineEdit>(dialog, QStringLiteral("Name"))->text(), QStringLiteral("Third"));
    QVERIFY(dialog.result() != QDialog::Accepted);
    button(dialog, QStringLiteral("Close"))->click();
    // Closing on the last file rejects the dialog although the first list was imported; what was
    // imported is known from the signals, not from the result.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(imported.size(), 1);
}

void TestCblImportDialog::damagedFile()
{
    const QString damaged = writeList("<ReadingList>\n<Books>\n<Book Series=\"S\"></Boo>\n</Books>\n</ReadingList>\n");
    // The expected column is taken from the reader, so the test checks that the dialog passes it
    // on and does not depend on how the parser counts. std::get throws if the file was read
    // without an error.
    const CblReadError error = std::get<CblReadError>(readCblFile(damaged));
    QCOMPARE(error.line, 3);
    const QString notAList = writeList("<Other/>");
    CblImportDialog dialog({ damaged, notAList }, m_library);
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(statusText(dialog), QStringLiteral("The file is damaged (line 3, column %1).").arg(error.column));
    button(dialog, QStringLiteral("Skip"))->click();
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(statusText(dialog), QStringLiteral("The file is not a reading list."));
    // click() needs the button enabled, not visible, so it works on the last file too. Passing the
    // last file this way accepts the dialog even though nothing was imported.
    button(dialog, QStringLiteral("Skip"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCblImportDialog::unreadableLibrary()
{
    // The folder exists but holds no library, so opening the database fails rather than the path.
    const QString empty = m_dir->filePath(QStringLiteral("no library"));
    QVERIFY(QDir().mkpath(empty));
    CblImportDialog dialog({ listWithName("a"), listWithName("b") }, empty);
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(statusText(dialog), QStringLiteral("The library cannot be read."));
    // The error belongs to the library and not to the file, so the next file reports it again
    // instead of an empty match.
    button(dialog, QStringLiteral("Skip"))->click();
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(statusText(dialog), QStringLiteral("The library cannot be read."));
    QVERIFY(!button(dialog, QStringLiteral("Import"))->isEnabled());
}

void TestCblImportDialog::proposedName()
{
    // The name in the file is blank, so the dialog proposes the file name without its suffix. A
    // field left blank falls back to the same proposal at import.
    const QString path = writeList(QByteArray(fourBooks).replace("%NAME%", "  "), QStringLiteral("Proposed List.cbl"));
    CblImportDialog dialog({ path }, m_library);
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(named<QLineEdit>(dialog, QStringLiteral("Name"))->text(), QStringLiteral("Proposed List"));
    named<QLineEdit>(dialog, QStringLiteral("Name"))->setText(QStringLiteral("   "));
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.first().at(1).toString(), QStringLiteral("Proposed List"));
}

void TestCblImportDialog::nameClash()
{
    // Differs from the existing "Civil War" only in case, which is enough for the note.
    CblImportDialog dialog({ listWithName(QStringLiteral("civil WAR")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    QLabel *note = labelled(dialog, QStringLiteral("nameClash"));
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("A reading list with this name already exists. Import creates another one."));
    QVERIFY(note->styleSheet().startsWith(QStringLiteral("color: #")));
    QLineEdit *name = named<QLineEdit>(dialog, QStringLiteral("Name"));
    // Each setText() is checked at once: the note follows the field with no event loop in between,
    // and blanks around the name do not hide a clash.
    name->setText(QStringLiteral("Child Name"));
    QVERIFY(note->isHidden());
    name->setText(QStringLiteral("  Civil War "));
    QVERIFY(!note->isHidden());
    // The note does not stop the import.
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    // Two top-level lists now have the same name, the fixture's and the imported one, whose blanks
    // were removed.
    QCOMPARE(sql("SELECT COUNT(*) FROM reading_list WHERE name = 'Civil War' AND parentId IS NULL"),
             QStringList { "2" });
}

// A list without books loads like any other: the counts are zero, "Import" still works, and the
// result is a reading list with no entries.
void TestCblImportDialog::emptyList()
{
    CblImportDialog dialog({ writeList("<ReadingList><Name>Nothing</Name><Books/></ReadingList>") }, m_library);
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    QVERIFY(waitForLoad(dialog));
    QCOMPARE(filterTexts(dialog),
             (QStringList { "All (0)", "Matched (0)", "Ambiguous (0)", "Missing (0)", "Changed by you (0)" }));
    QCOMPARE(labelled(dialog, QStringLiteral("entryCount"))->text(), QStringLiteral("0 of 0 have a comic"));
    QCOMPARE(dialog.findChild<CblEntriesView *>()->model()->rowCount(), 0);
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE reading_list_id = %1")
                         .arg(imported.first().at(0).value<ReadingListId>().value)),
             QStringList { "0" });
}

void TestCblImportDialog::contextMenu()
{
    CblImportDialog dialog({ listWithName(QStringLiteral("Menu")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    const QAbstractItemModel *model = view->model();
    {
        MenuReader reader;
        // Emitting the signal takes the place of a right click. The items follow the selection and
        // not the point, so without a selection no menu opens.
        emit view->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(reader.items.isEmpty());
        // A menu that opened without holding up the test would give the reader no chance to run,
        // so the absence of a popup is checked as well.
        QVERIFY(!QApplication::activePopupWidget());
    }
    view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        MenuReader reader;
        emit view->customContextMenuRequested(QPoint(5, 5));
        // "Find comic..." is missing because it applies to one entry at a time. Nothing has been
        // changed yet, so there is no original match to go back to.
        QCOMPARE(reader.items, (QStringList { "-Use the original match", "Import as missing" }));
    }
    view->selectionModel()->clearSelection();
    view->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        MenuReader reader;
        emit view->customContextMenuRequested(QPoint(5, 5));
        // The missing entry has nothing to make missing.
        QCOMPARE(reader.items, (QStringList { "Find comic...", "-Use the original match", "-Import as missing" }));
    }
}

void TestCblImportDialog::findComicAndBack()
{
    CblImportDialog dialog({ listWithName(QStringLiteral("Find")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    dialog.show();
    // Row positions and mouse events need a window that is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
    auto *view = dialog.findChild<CblEntriesView *>();
    // "Find comic ›" of the last problem, the missing third entry.
    const QModelIndex cell = view->model()->index(2, 4);
    view->scrollTo(cell);
    // The place to click is worked out from the cell's rectangle, as the view itself does for its
    // button, because there is no widget to look up.
    const QRect rect = CblEntriesView::findComicButtonRect(view, view->visualRect(cell));
    QTest::mouseMove(view->viewport(), rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(page(dialog), 2);
    auto *findPage = dialog.findChild<CblFindComicPage *>();
    // The problems are Batman in row 1 and Nowhere in row 2; Lazarus has a placeholder and does
    // not count. The last problem therefore has no "›".
    QCOMPARE(labelled(*findPage, QStringLiteral("problemPosition"))->text(), QStringLiteral("Problem 2 of 2"));
    QVERIFY(!button(*findPage, QStringLiteral("›"))->isEnabled());
    QVERIFY(button(*findPage, QStringLiteral("‹"))->isEnabled());
    // The previous problem is the ambiguous second entry.
    button(*findPage, QStringLiteral("‹"))->click();
    QCOMPARE(labelled(*findPage, QStringLiteral("problemPosition"))->text(), QStringLiteral("Problem 1 of 2"));
    button(*findPage, QStringLiteral("›"))->click();
    QCOMPARE(labelled(*findPage, QStringLiteral("problemPosition"))->text(), QStringLiteral("Problem 2 of 2"));

    // Choose a comic of the Image folder with "go to next": no later problem.
    QTreeView *folders = named<QTreeView>(*findPage, QStringLiteral("Folders"));
    // The search starts at the first top-level folder, goes down the tree and stops at the first
    // hit, so it does not depend on where "Image" stands.
    const QModelIndexList image = folders->model()->match(folders->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Image"), 1, Qt::MatchRecursive);
    QCOMPARE(image.size(), 1);
    folders->setCurrentIndex(image.first());
    QTreeView *comics = named<QTreeView>(*findPage, QStringLiteral("Comics"));
    // "Image" holds only saga1, so row 0 is that comic.
    QCOMPARE(comics->model()->rowCount(), 1);
    comics->setCurrentIndex(comics->model()->index(0, 0));
    button(*findPage, QStringLiteral("Use this comic"))->click();
    QCOMPARE(page(dialog), 1);
    // With no later problem to go to, the dialog returns to the entries with the changed one
    // current. Its comic raises the count from 1 to 2 of 4.
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(view->model()->index(2, 3).data().toString(), QStringLiteral("Changed"));
    QCOMPARE(labelled(dialog, QStringLiteral("entryCount"))->text(), QStringLiteral("2 of 4 have a comic"));
    QCOMPARE(filterTexts(dialog).last(), QStringLiteral("Changed by you (1)"));
    // "‹ All entries" goes back as well.
    findPage->showEntry({}, 0, 4, 2, QString(), -1, 1, false, false);
    // The page is switched by hand, because only the way back is under test here.
    dialog.findChild<QStackedWidget *>()->setCurrentIndex(2);
    button(*findPage, QStringLiteral("‹ All entries"))->click();
    QCOMPARE(page(dialog), 1);
}

// A screen reader toggles a checkable button through its action interface,
// which clicks nothing.
void TestCblImportDialog::filtersToggledByAssistiveTechnology()
{
    CblImportDialog dialog({ listWithName(QStringLiteral("Filters")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    const QAbstractItemModel *entries = dialog.findChild<CblEntriesView *>()->model();
    QCOMPARE(entries->rowCount(), 4);
    // "All" is checked at the start, so it comes last: by then another filter is on and toggling
    // "All" is a real change. The numbers are the rows that should remain.
    const QList<std::pair<QString, int>> presses {
        { "Missing (1)", 1 }, { "Matched (2)", 2 }, { "Ambiguous (1)", 1 }, { "All (4)", 4 }
    };
    for (const auto &[text, rows] : presses) {
        QPushButton *filter = button(dialog, text);
        QVERIFY2(filter, qPrintable(text));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(filter);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->text(QAccessible::Name), text);
        QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The toggle action changes the checked state without a click, so a filter that listened
        // only to clicked() would leave the rows as they were.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY2(filter->isChecked(), qPrintable(text));
        QCOMPARE(entries->rowCount(), rows);
    }
}

// What a reader hears of a label is its text; the entry-detail panel of an
// expanded entry is on the accessibility tree below the entry list.
void TestCblImportDialog::labelsAreReadAsTheirTexts()
{
    // The damaged file puts text into the status label; the second list, whose name is already in
    // use, fills the entry count and the clash note.
    const QString damaged = writeList("<ReadingList>\n<Books>\n<Book Series=\"S\"></Boo>\n</Books>\n</ReadingList>\n");
    CblImportDialog dialog({ damaged, listWithName(QStringLiteral("civil war")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(labelled(dialog, QStringLiteral("status")));
    QVERIFY(status);
    QVERIFY(status->text(QAccessible::Name).startsWith(QStringLiteral("The file is damaged (line 3")));

    button(dialog, QStringLiteral("Skip"))->click();
    QVERIFY(waitForLoad(dialog));
    for (const QString &objectName : { QStringLiteral("entryCount"), QStringLiteral("nameClash") }) {
        QLabel *label = labelled(dialog, objectName);
        QVERIFY2(label, qPrintable(objectName));
        // With no accessible name set, Qt reads out a label's text, so the two must be equal.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
    }
    // No label anywhere in the dialog stands for another text than its own.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            QCOMPARE(label->accessibleName(), QString());
    }

    auto *view = dialog.findChild<CblEntriesView *>();
    view->expand(view->model()->index(1, 0)); // the ambiguous one: its candidates
    auto *detail = view->viewport()->findChild<CblEntryDetail *>();
    QVERIFY(detail);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(view);
    QVERIFY(tree);
    QAccessibleInterface *panel = nullptr;
    // The panel is found by the object behind each child, since its place among the rows depends
    // on how many cells the tree reports.
    for (int i = 0; i < tree->childCount() && !panel; ++i) {
        QAccessibleInterface *child = tree->child(i);
        if (child && child->object() == detail)
            panel = child;
    }
    QVERIFY2(panel, "the detail panel is not a child of the entry list");
    QCOMPARE(panel->parent(), tree);
    // The panel comes after all cells, so the indices of the cells stay the same whether an entry
    // is open or not.
    QCOMPARE(tree->indexOfChild(panel), tree->childCount() - 1);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Entry detail"));
    QVERIFY(panel->childCount() > 0);
    // The rows stay what the item view makes of them.
    QVERIFY(tree->tableInterface());
    QCOMPARE(tree->child(0)->parent(), tree);
    // Its buttons are reachable from the list: "Use this comic" of a candidate.
    std::function<bool(QAccessibleInterface *)> holdsUseButton = [&holdsUseButton](QAccessibleInterface *node) {
        if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == u"Use this comic")
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i) && holdsUseButton(node->child(i)))
                return true;
        }
        return false;
    };
    QVERIFY(holdsUseButton(panel));
    view->collapse(view->model()->index(1, 0));
    // After the collapse the panel may already be deleted, so its pointer is only compared and
    // never followed.
    for (int i = 0; i < tree->childCount(); ++i)
        QVERIFY(tree->child(i)->object() != detail);
}

void TestCblImportDialog::failedImportKeepsChoices()
{
    const QString path = listWithName(QStringLiteral("Locked out"));
    CblImportDialog dialog({ path }, m_library);
    QSignalSpy imported(&dialog, &CblImportDialog::readingListImported);
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    // Make the ambiguous entry missing through the menu.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Set up before the menu opens, because the emit below does not return until the menu is
    // closed. The action is then triggered from inside the menu's own event loop.
    QTimer::singleShot(50, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions()) {
                if (action->text() == u"Import as missing")
                    action->trigger();
            }
            menu->close();
        }
    });
    emit view->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Changed"));
    // Taken before the lock, since the comparison after the failed import must show the same
    // number.
    const QStringList listsBefore = sql("SELECT COUNT(*) FROM reading_list");

    const QString lockName = QStringLiteral("outside-lock");
    {
        // The block destroys the connection and its query before removeDatabase(), which must not
        // be called while either still exists.
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lock.setDatabaseName(libraryDbFilePath(m_library));
        QVERIFY(lock.open());
        QSqlQuery begin(lock);
        // An exclusive transaction on a second connection keeps the dialog's connection from
        // writing.
        QVERIFY(begin.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // Created before the click, because the message box holds up the import until it is
        // answered.
        MessageAnswerer answerer;
        LogCapture log;
        button(dialog, QStringLiteral("Import"))->click();
        QCOMPARE(answerer.texts,
                 QStringList { "Import reading lists|The reading list could not be imported. Nothing was written." });
        // The log names the real cause.
        const QStringList failures = log.linesContaining(QStringLiteral("Unable to import a CBL reading list"));
        QVERIFY2(!failures.isEmpty(), qPrintable(log.lines().join(u'\n')));
        QVERIFY2(failures.first().contains(QStringLiteral("database is locked")), qPrintable(failures.first()));
        // Qt gives this message when values are bound to a statement that was not prepared; it
        // would hide that the lock was the cause.
        QVERIFY(log.linesContaining(QStringLiteral("Parameter count mismatch")).isEmpty());
        QVERIFY(begin.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(lockName);
    QCOMPARE(imported.size(), 0);
    // A failure leaves the dialog open on the entries page with the choice still in place, so the
    // user can try again.
    QCOMPARE(page(dialog), 1);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Changed"));
    QCOMPARE(sql("SELECT COUNT(*) FROM reading_list"), listsBefore);
    // Once the lock is gone the same choices import.
    button(dialog, QStringLiteral("Import"))->click();
    QCOMPARE(imported.size(), 1);
    // The Batman entry was made missing by hand, so a new "Batman" placeholder proves that this
    // choice survived the failed attempt.
    QCOMPARE(sql(QStringLiteral(
                         "SELECT COUNT(*) FROM reading_list_entry e JOIN placeholder p ON p.id = e.placeholder_id "
                         "WHERE e.reading_list_id = %1 AND p.series = 'Batman'")
                         .arg(imported.first().at(0).value<ReadingListId>().value)),
             QStringList { "1" });
}

void TestCblImportDialog::screenshots()
{
    CblImportDialog dialog({ listWithName(QStringLiteral("Screenshots")) }, m_library);
    QVERIFY(waitForLoad(dialog));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
    auto *view = dialog.findChild<CblEntriesView *>();
    view->expand(view->model()->index(1, 0));
    // The panel is the widget of the entry's only child row; the macro waits until the view has
    // created it.
    QTRY_VERIFY(view->indexWidget(view->model()->index(0, 0, view->model()->index(1, 0))));
    auto *detail
            = qobject_cast<CblEntryDetail *>(view->indexWidget(view->model()->index(0, 0, view->model()->index(1, 0))));
    QVERIFY(detail);
    QVERIFY(detail->gridLayout()->columnMinimumWidth(1) > 0);
    // Choosing in the panel changes the entry, and the open panel follows.
    QList<QPushButton *> uses = detail->findChildren<QPushButton *>();
    // One button for each of the two Batman candidates.
    QCOMPARE(uses.size(), 2);
    view->expand(view->model()->index(1, 0)); // the ambiguous one: its candidates
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(0, 2)).center());
    QCoreApplication::processEvents();
    // The directory comes from a macro that holds a string literal, so the compiler joins it with
    // the rest of the path.
    const QString dir = QStringLiteral(TESSARY_TEST_ARTEFACT_DIR "/tst_cblimportdialog");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(dialog.grab().save(dir + QStringLiteral("/entries_detail.png")));
    uses.first()->click();
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Changed"));
    // The choice replaces the panel, so the old pointer is only compared from here on.
    QTRY_VERIFY(view->indexWidget(view->model()->index(0, 0, view->model()->index(1, 0))) != detail);

    const QModelIndex cell = view->model()->index(2, 4);
    const QRect rect = CblEntriesView::findComicButtonRect(view, view->visualRect(cell));
    QTest::mouseMove(view->viewport(), rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(page(dialog), 2);
    auto *findPage = dialog.findChild<CblFindComicPage *>();
    QTreeView *folders = named<QTreeView>(*findPage, QStringLiteral("Folders"));
    folders->expandAll();
    folders->setCurrentIndex(folders->model()->index(0, 0));
    // Lets the new selection and its comics be drawn before the page is captured.
    QCoreApplication::processEvents();
    QVERIFY(dialog.grab().save(dir + QStringLiteral("/find_comic.png")));
}

// The dialog needs a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestCblImportDialog)
#include "tst_cblimportdialog.moc"
