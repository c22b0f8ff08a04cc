// The import model's rows, texts and statuses, its three changes and counts,
// the filter model, and the entry list's "Find comic ›" button.

#include "cbl/cblentriesview.h"
#include "cbl/cblimportfiltermodel.h"
#include "cbl/cblimportmodel.h"
#include "cbl/cblimportstatus.h"
#include "cblentries.h"
#include "support/windowwait.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace CblEntries;

// Runs the CBL import model through Qt Test: each private slot is a separate test that builds its
// own model, so no state passes between them. Most load the five fixture entries and address them
// by row number. The checks go from the cells a view reads, through the edits and the counts that
// follow from them, to the filter model on top. The last test drives a real entries view with
// mouse events.
class TestCblImportModel : public QObject
{
    Q_OBJECT

private:
    // The order is part of the fixture, since the tests refer to entries by row: 0, 1 and 4 start
    // as matched, 2 as ambiguous with two candidates, 3 as missing with none. That gives the 3, 1
    // and 1 the count checks expect, so adding or moving an entry means revising row numbers and
    // counts throughout.
    static QList<CblImportEntry> entries()
    {
        return {
            entry(book("Saga", "1"), { comic(1, "Saga", "1", true, "/Image/Saga 001.cbz") }, true),
            entry(book("Saga", "2"), { placeholder(7, "Saga", "2") }, true),
            entry(book("Batman", "5", "2016"), { comic(2, "Batman", "5"), comic(3, "Batman", "5") }, false),
            entry(book("Nowhere", "1", "", "1999"), {}, false),
            entry(book("Gone", "3"), { comic(4, "Gone", "3", false) }, true),
        };
    }

private slots:
    void rowsAndTexts();
    void changesAndCounts();
    void chooseTheAutomaticMatch();
    void modelIsConsistent();
    void filters();
    void emptyModel();
    void labels_data();
    void labels();
    void findComicButton();
};

void TestCblImportModel::rowsAndTexts()
{
    CblImportModel model;
    model.setEntries(entries());
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("In the file"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QString());
    auto text = [&](int row, int column) { return model.index(row, column).data().toString(); };
    QCOMPARE(text(0, 0), QStringLiteral("1"));
    // Only the last part of the path /Image/Saga 001.cbz is shown.
    QCOMPARE(text(0, 2), QStringLiteral("Saga 001.cbz"));
    QCOMPARE(text(0, 3), QStringLiteral("Matched"));
    // An invalid font role leaves the view's own font in use; italics are kept for rows without a
    // comic to show by file name.
    QVERIFY(!model.index(0, 2).data(Qt::FontRole).isValid());
    // A placeholder chosen: already missing, in italics, and matched.
    QCOMPARE(text(1, 2), QStringLiteral("Already missing in your library"));
    QVERIFY(model.index(1, 2).data(Qt::FontRole).value<QFont>().italic());
    QCOMPARE(text(1, 3), QStringLiteral("Matched"));
    QCOMPARE(text(2, 1), QStringLiteral("Batman #5 (2016)"));
    // The number is the count of candidates: row 2 has comics 2 and 3 and none chosen.
    QCOMPARE(text(2, 2), QStringLiteral("2 possible comic(s)"));
    QVERIFY(model.index(2, 2).data(Qt::FontRole).value<QFont>().italic());
    QCOMPARE(text(2, 3), QStringLiteral("Ambiguous"));
    QCOMPARE(text(3, 1), QStringLiteral("Nowhere #1 (1999)"));
    QCOMPARE(text(3, 2), QStringLiteral("Not in library"));
    QCOMPARE(text(3, 3), QStringLiteral("Missing"));
    // Row 4 holds an ordinary comic built with false, not a placeholder, yet it reads the same as
    // row 1.
    QCOMPARE(text(4, 2), QStringLiteral("Already missing in your library"));
    QCOMPARE(model.index(3, 1).data(CblImportModel::statusRole).toInt(), int(CblMissing));

    // No warning colour until one is given; then only Ambiguous and Missing.
    QVERIFY(!model.index(2, 3).data(Qt::ForegroundRole).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setWarningColor(QColor(178, 107, 0));
    QCOMPARE(changed.size(), 1);
    // One signal spans the whole table, its bottom right index lying in row 4, the last of five.
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 4);
    QCOMPARE(model.index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(178, 107, 0));
    QCOMPARE(model.index(3, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(178, 107, 0));
    QVERIFY(!model.index(0, 3).data(Qt::ForegroundRole).isValid());
    // The colour belongs to the status column alone, so column 2 of the same ambiguous row has
    // none.
    QVERIFY(!model.index(2, 2).data(Qt::ForegroundRole).isValid());

    // Detail rows: one child per entry, only enabled, no data.
    const QModelIndex detail = model.index(0, 0, model.index(2, 0));
    QVERIFY(detail.isValid());
    QCOMPARE(detail.parent(), model.index(2, 0));
    QCOMPARE(model.flags(detail), Qt::ItemIsEnabled);
    QVERIFY(!detail.data().isValid());
    QVERIFY(!model.index(1, 0, model.index(2, 0)).isValid());
    QCOMPARE(model.rowCount(model.index(2, 0)), 1);
    // Children hang from column 0 only, the usual Qt convention for tree models; asking through
    // column 1 gives no rows.
    QCOMPARE(model.rowCount(model.index(2, 1)), 0);
    QCOMPARE(model.rowCount(detail), 0);
    QVERIFY(!model.index(5, 0).isValid());
    QVERIFY(!model.index(0, 5).isValid());
}

void TestCblImportModel::changesAndCounts()
{
    CblImportModel model;
    model.setEntries(entries());
    QCOMPARE(model.countWithStatus(CblMatched), 3);
    QCOMPARE(model.countWithStatus(CblAmbiguous), 1);
    QCOMPARE(model.countWithStatus(CblMissing), 1);
    QCOMPARE(model.countWithStatus(CblChanged), 0);
    // Unresolved covers ambiguous and missing rows together, in row order.
    QCOMPARE(model.unresolvedRows(), (QList<int> { 2, 3 }));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.importAsMissing({ 2, 3, 99, -1 });
    // Four rows were passed but 99 and -1 lie outside 0 to 4, so they are skipped and two signals
    // remain.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.first().at(1).toModelIndex().column(), 4);
    // The ambiguous one is changed; the missing one stays missing.
    QCOMPARE(model.index(2, 2).data().toString(), QStringLiteral("Not in library"));
    QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("Changed"));
    QCOMPARE(model.status(3), int(CblMissing));
    QCOMPARE(model.countWithStatus(CblChanged), 1);
    QCOMPARE(model.countWithStatus(CblAmbiguous), 0);
    // Row 2 leaves the list because Changed counts as resolved. Row 3 had nothing to give up,
    // keeps its Missing status and so stays listed.
    QCOMPARE(model.unresolvedRows(), (QList<int> { 3 }));

    model.choose(3, comic(9, "Nowhere", "1"));
    QCOMPARE(model.status(3), int(CblChanged));
    QCOMPARE(model.index(3, 2).data().toString(), QStringLiteral("Nowhere 1.cbz"));
    QVERIFY(model.unresolvedRows().isEmpty());

    // Undoes both kinds of change at once: row 2 was made missing, row 3 was given a comic. Each
    // returns to the status it had after loading, and the counts move back with it.
    model.useOriginalMatch({ 2, 3 });
    QCOMPARE(model.status(2), int(CblAmbiguous));
    QCOMPARE(model.status(3), int(CblMissing));
    QCOMPARE(model.countWithStatus(CblChanged), 0);
    QCOMPARE(model.countWithStatus(CblAmbiguous), 1);
    QCOMPARE(model.countWithStatus(CblMissing), 1);

    // A matched entry made missing is changed; back to its match, matched.
    model.importAsMissing({ 0 });
    QCOMPARE(model.status(0), int(CblChanged));
    // Importing as missing empties the chosen comic, which is what sets row 0 apart from its
    // automatic match.
    QVERIFY(!model.entries().at(0).chosen);
    model.useOriginalMatch({ 0 });
    QCOMPARE(model.status(0), int(CblMatched));
    QCOMPARE(model.countWithStatus(CblMatched), 3);
    // Row 42 does not exist, so the call must leave the counts as they were.
    model.choose(42, comic(1, "x", "y"));
    QCOMPARE(model.countWithStatus(CblMatched), 3);
}

// Status depends on what is chosen compared with the automatic match, not on whether choose() was
// called. Comic 1 is row 0's own match and keeps it Matched, while comic 5 makes it Changed. Row 2
// had no automatic match, so even its own candidate, comic 2, counts as a change.
void TestCblImportModel::chooseTheAutomaticMatch()
{
    CblImportModel model;
    model.setEntries(entries());
    model.choose(0, comic(1, "Saga", "1", true, "/Image/Saga 001.cbz"));
    QCOMPARE(model.status(0), int(CblMatched));
    QVERIFY(!model.entries().at(0).changed);
    model.choose(0, comic(5, "Saga", "1"));
    QCOMPARE(model.status(0), int(CblChanged));
    model.choose(2, comic(2, "Batman", "5"));
    QCOMPARE(model.status(2), int(CblChanged));
}

void TestCblImportModel::modelIsConsistent()
{
    CblImportModel model;
    // The tester listens to the model's signals, so it is attached while the model is still empty;
    // loading the entries and changing them are then checked as well. In QtTest mode a broken rule
    // is reported as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEntries(entries());
    model.importAsMissing({ 0, 1, 2 });
    CblImportFilterModel filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The earlier importAsMissing() call ensures there are Changed rows for this filter to keep,
    // so the proxy is tested with some rows in and some out.
    filter.setStatusFilter(CblChanged);
    filter.setFilterFixedString(QStringLiteral("saga"));
}

void TestCblImportModel::filters()
{
    CblImportModel model;
    model.setEntries(entries());
    CblImportFilterModel filter;
    filter.setSourceModel(&model);
    // Column -1 makes QSortFilterProxyModel search all columns rather than one.
    QCOMPARE(filter.filterKeyColumn(), -1);
    QCOMPARE(filter.filterCaseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(filter.rowCount(), 5);
    filter.setStatusFilter(CblMatched);
    QCOMPARE(filter.rowCount(), 3);
    // The detail row of a shown entry is never filtered out.
    QCOMPARE(filter.rowCount(filter.index(0, 0)), 1);
    filter.setFilterFixedString(QStringLiteral("SAGA"));
    // Status and text must both fit: of the matched rows 0, 1 and 4, only the first two contain
    // "saga" in either case.
    QCOMPARE(filter.rowCount(), 2);
    QCOMPARE(filter.rowCount(filter.index(1, 0)), 1);
    // Text over every column: the file name of the chosen comic counts.
    filter.setFilterFixedString(QStringLiteral("saga 001"));
    QCOMPARE(filter.rowCount(), 1);
    filter.setStatusFilter(CblAmbiguous);
    // Row 2 has the right status but not the text, so nothing is left until the text is cleared
    // below.
    QCOMPARE(filter.rowCount(), 0);
    filter.setFilterFixedString(QString());
    QCOMPARE(filter.rowCount(), 1);
    // A change of status moves the row out of the filtered view.
    model.importAsMissing({ 2 });
    // Nothing is called on the filter here; it has to react to the source model's dataChanged by
    // itself.
    QCOMPARE(filter.rowCount(), 0);
    // An empty optional switches the status filter off, which is distinct from filtering by one of
    // the status values.
    filter.setStatusFilter(std::nullopt);
    QCOMPARE(filter.rowCount(), 5);
}

void TestCblImportModel::emptyModel()
{
    CblImportModel model;
    for (int status = 0; status < 4; ++status)
        QCOMPARE(model.countWithStatus(status), 0);
    QVERIFY(model.unresolvedRows().isEmpty());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setWarningColor(Qt::red);
    // With no rows there is no valid index range to report, so setting the colour must stay
    // silent.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 0);
}

// Qt Test pairs this with labels() by the _data suffix and runs that test once per row added here.
void TestCblImportModel::labels_data()
{
    QTest::addColumn<CblBook>("book");
    QTest::addColumn<QString>("label");
    CblBook named = book("", "4");
    named.fileName = QStringLiteral("Saga 004.cbz");
    // Volume wins over year when both are given: 2012 is shown and 2013 dropped. The next row
    // shows the year standing in when the volume is empty.
    QTest::newRow("series, number, volume") << book("Saga", "4", "2012", "2013") << "Saga #4 (2012)";
    QTest::newRow("year without volume") << book("Saga", "4", "", "2013") << "Saga #4 (2013)";
    QTest::newRow("series alone") << book("Saga", "") << "Saga";
    // With an empty series the file name is the whole label, and the number 4 is not added.
    QTest::newRow("file name without series") << named << "Saga 004.cbz";
}

void TestCblImportModel::labels()
{
    // The fetched variable hides the book() helper inside this function, which is harmless as the
    // helper is not called here.
    QFETCH(CblBook, book);
    QFETCH(QString, label);
    QCOMPARE(cblBookLabel(book), label);
}

void TestCblImportModel::findComicButton()
{
    CblImportModel model;
    model.setEntries(entries());
    CblEntriesView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(900, 400);
    view.show();
    // Cell geometry and mouse delivery depend on a window that is really on screen, so the rest
    // waits for exposure.
    QVERIFY(QTest::qWaitForWindowExposed(&view, TestSupport::windowWaitMs));
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    QVERIFY(view.hasMouseTracking());
    QSignalSpy requested(&view, &CblEntriesView::findComicRequested);

    // visualRect() answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view.
    const QRect cell = view.visualRect(model.index(1, 4));
    const QRect button = CblEntriesView::findComicButtonRect(&view, cell);
    QVERIFY(cell.contains(button));
    QCOMPARE(button.right(), cell.right() - 4);
    QTest::mouseMove(view.viewport(), cell.center());
    // Hover counts for the whole row: the pointer is over column 4, but the question is asked with
    // column 2. The check retries because the move event may arrive later.
    QTRY_VERIFY(view.isHoveredRow(model.index(1, 2)));
    QVERIFY(!view.isHoveredRow(model.index(0, 4)));

    // A click beside the button, in column 3, selects as usual.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(0, 3)).center());
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(requested.size(), 0);
    // A click on the button asks for the page and leaves the selection alone.
    QTest::mouseMove(view.viewport(), button.center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0).toModelIndex(), model.index(1, 4));
    // The button clicked was in row 1, yet row 0 from the earlier click is still the selected one.
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 0);
    // Outside the button in column 4 is an ordinary click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.center().y()));
    QCOMPARE(requested.size(), 1);
}

// Provides main() with the application object that the widget test needs.
QTEST_MAIN(TestCblImportModel)
#include "tst_cblimportmodel.moc"
