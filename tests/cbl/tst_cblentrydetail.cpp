// The entry detail panel: its columns for the three states of an entry, the
// explanation, the marked rows and values, the buttons and the covers.

#include "cbl/cblentrydetail.h"
#include "cblentries.h"

#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace CblEntries;

namespace {

// Builds CblEntryDetail panels from entries made in memory and reads the widgets back through the
// panel's grid layout, without showing a window. Row 0 of the grid holds the headers and rows 1 to
// 6 the compared values; column 0 names the row, column 1 is the file's side and the library
// columns start at 2. A few free functions beside the panel, such as valuesDiffer and
// cblCoverPath, are also called directly. Each panel is given this amber, which values() expects
// back as #b26b00: 178 is b2, 107 is 6b.
const QColor amber(178, 107, 0);

// Null when the cell is empty or holds a widget other than a QLabel. The callers use the result at
// once, so they ask for cells the panel has to fill.
QLabel *labelAt(const CblEntryDetail &detail, int row, int column)
{
    QLayoutItem *item = detail.gridLayout()->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

// The header widgets of the library columns, left to right.
QList<QWidget *> libraryHeaders(const CblEntryDetail &detail)
{
    QList<QWidget *> headers;
    // The column count includes the trailing column that has only a stretch, so a position without
    // an item is skipped instead of ending up as a null header.
    for (int column = 2; column < detail.gridLayout()->columnCount(); ++column) {
        if (QLayoutItem *item = detail.gridLayout()->itemAtPosition(0, column))
            headers.append(item->widget());
    }
    return headers;
}

// Empty labels are left out because the cover is a QLabel too, with a picture or a plain
// background but no text. What remains is the title and then the subtitle.
QStringList headerTexts(QWidget *header)
{
    QStringList texts;
    for (QLabel *label : header->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// The test functions share only the folder m_dir, which initTestCase() fills before the first of
// them runs. Each builds its own entries and panels, so they do not depend on each other's order.
class TestCblEntryDetail : public QObject
{
    Q_OBJECT

private:
    // Stands in for the library's data folder: the panel looks for its covers below it. It is
    // deleted with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void columns_data();
    void columns();
    void values();
    void closestSeries();
    void chooses();
    void covers();
    void descriptions();
};

void TestCblEntryDetail::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Creates covers on the way to covers/placeholders; saving the image below needs that parent
    // folder.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("covers/placeholders"))));
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    // The name follows from comic() in cblentries.h, which gives id 1 the hash "hash1". No other
    // id used here has a cover file.
    QVERIFY(cover.save(m_dir.filePath(QStringLiteral("covers/hash1.jpg"))));
}

// Each row is one run of columns(). The values streamed into a row must keep the order and types
// of the columns added here, so a literal needs its QStringList or QList<int> around it.
void TestCblEntryDetail::columns_data()
{
    QTest::addColumn<CblImportEntry>("entry");
    QTest::addColumn<QStringList>("headers"); // title|subtitle of each library column
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("explanation");
    // Each row expects an empty list, as their values are equal or blank on one side; values()
    // covers the marking itself.
    QTest::addColumn<QList<int>>("marked"); // rows 1 to 6 with " ≠"

    const QString inAmber = QStringLiteral(" Values that are different from the file are in amber.");
    // The texts of tiers 1 to 4, in the order they are tried. Tier 0, the ComicVine ID, is put
    // before them in the one row whose book has such an id.
    const QStringList tried = { "series and number", "series without the volume, and number",
                                "letters and digits of the series, and number", "series with its year, and number" };

    // entry() sets a match only for exactly one candidate, so the second is appended afterwards.
    // The panel must still show the chosen comic alone, with just the file name of its path.
    CblImportEntry both = entry(book("Saga", "1"), { comic(1, "Saga", "1", true, "/Image/Saga 001.cbz") }, true);
    both.result.candidates.append(comic(2, "Saga", "1"));
    QTest::newRow("chosen with candidates: one column, no button")
            << both << QStringList { "Comic in your library|Saga 001.cbz" } << QStringList()
            << "Matched by series and number." << QList<int>();

    QTest::newRow("chosen placeholder") << entry(book("Saga", "2"), { placeholder(7, "Saga", "2") }, true, 3)
                                        << QStringList { "Missing in your library|Saga #2" } << QStringList()
                                        << "Your library already has this comic as missing. Matched by letters and "
                                           "digits of the series, and number."
                                        << QList<int>();

    // The entry still has a match of tier 1, so this row shows that the user's change takes
    // precedence over the "Matched by" text.
    CblImportEntry changed = entry(book("Saga", "2"), { placeholder(7, "Saga", "2") }, true);
    changed.changed = true;
    QTest::newRow("changed by you") << changed << QStringList { "Missing in your library|Saga #2" } << QStringList()
                                    << "Changed by you." << QList<int>();

    // An existing link equal to the chosen comic replaces the tier text as well.
    CblImportEntry linked = entry(book("Saga", "2"), { placeholder(7, "Saga", "2") }, true);
    linked.existingLink = linked.chosen;
    QTest::newRow("already linked") << linked << QStringList { "Missing in your library|Saga #2" } << QStringList()
                                    << "The entry has this comic." << QList<int>();

    // entry() keeps the empty tier because there is a candidate, and the explanation then reads as
    // for tier 1.
    QTest::newRow("no tier is tier 1") << entry(book("Saga", "1"), { comic(1, "Saga", "1") }, true, std::nullopt)
                                       << QStringList { "Comic in your library|Saga 1.cbz" } << QStringList()
                                       << "Matched by series and number." << QList<int>();

    // A single candidate that was not matched remains a choice for the user. Without a file its
    // path is empty, so the subtitle is series and number and the button speaks of a missing
    // comic. The file's volume 2011 against a blank one marks no row.
    QTest::newRow("ambiguous with one candidate, without a file")
            << entry(book("Gone", "3", "2011"), { comic(4, "Gone", "3", false) }, false)
            << QStringList { "Possible comic 1|Gone #3" } << QStringList { "Use this missing comic" }
            << "The comic has the same series and number, but its volume or year is different." + inAmber
            << QList<int>();

    // One comic with a file and one placeholder, so that each button's text has to follow its own
    // candidate. Numbers 5 and 05 count as equal, so Number is not marked.
    QTest::newRow("ambiguous, tier 0") << entry(book("Batman", "5"),
                                                { comic(2, "Batman", "5"), placeholder(3, "Batman", "05") }, false, 0)
                                       << QStringList { "Possible comic 1|Batman 5.cbz", "Possible comic 2|Batman #05" }
                                       << QStringList { "Use this comic", "Use this missing comic" }
                                       << "The comics have the same ComicVine ID." + inAmber << QList<int>();

    QTest::newRow("ambiguous, two") << entry(book("Batman", "5"), { comic(2, "Batman", "5"), comic(3, "Batman", "5") },
                                             false)
                                    << QStringList { "Possible comic 1|Batman 5.cbz", "Possible comic 2|Batman 5.cbz" }
                                    << QStringList { "Use this comic", "Use this comic" }
                                    << "The comics have the same series and number." + inAmber << QList<int>();

    // Nothing is chosen and yet the entry was changed: the user decided for missing. The candidate
    // keeps its column and button so that the decision can be reversed.
    CblImportEntry madeMissing = entry(book("Batman", "5"), { comic(2, "Batman", "5") }, false);
    madeMissing.changed = true;
    QTest::newRow("ambiguous made missing")
            << madeMissing << QStringList { "Possible comic 1|Batman 5.cbz" } << QStringList { "Use this comic" }
            << "Changed by you: it is imported as missing." + inAmber << QList<int>();

    CblBook withCv = book("Nowhere", "1");
    // An id under the name "cv" counts as a ComicVine ID, which is why the explanation lists that
    // attempt first.
    withCv.databaseIds = { { "cv", "", "12" } };
    QTest::newRow("nothing found") << entry(withCv, {}, false) << QStringList() << QStringList()
                                   << "No comic found. Tried: ComicVine ID; " + tried.join("; ") + "." << QList<int>();
    // A number alone gives nothing to search by, so the list of attempts is empty and only the
    // closing full stop follows.
    QTest::newRow("neither series nor id") << entry(book("", "1"), {}, false) << QStringList() << QStringList()
                                           << "No comic found. Tried: ." << QList<int>();
}

void TestCblEntryDetail::columns()
{
    QFETCH(CblImportEntry, entry);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, buttons);
    QFETCH(QString, explanation);
    QFETCH(QList<int>, marked);
    // The position is counted from 0: 2 of 9 is shown as "Entry 3 of 9".
    CblEntryDetail detail(entry, 2, 9, {}, m_dir.path(), amber);
    QStringList shownHeaders;
    for (QWidget *header : libraryHeaders(detail))
        shownHeaders.append(headerTexts(header).join(u'|'));
    QCOMPARE(shownHeaders, headers);
    QStringList shownButtons;
    for (QPushButton *button : detail.findChildren<QPushButton *>()) {
        shownButtons.append(button->text());
        // In a QDialog, Enter can press an auto-default button, which here would choose a
        // candidate unasked.
        QVERIFY(!button->autoDefault());
    }
    QCOMPARE(shownButtons, buttons);
    // The label is found by its object name, so renaming it in the panel breaks this lookup.
    QCOMPARE(detail.findChild<QLabel *>(QStringLiteral("explanation"))->text(), explanation);
    QList<int> shownMarked;
    for (int row = 1; row <= 6; ++row) {
        if (labelAt(detail, row, 0)->text().endsWith(QStringLiteral(" ≠")))
            shownMarked.append(row);
    }
    QCOMPARE(shownMarked, marked);
    QCOMPARE(headerTexts(detail.gridLayout()->itemAtPosition(0, 1)->widget()),
             (QStringList { "In the file", "Entry 3 of 9" }));
    // The column after the last library column takes the stretch.
    QCOMPARE(detail.gridLayout()->columnStretch(int(headers.size()) + 2), 1);
    QVERIFY(detail.labelColumnWidth() > 0);
}

// One file entry against three candidates in columns 2 to 4: equal apart from spelling, different,
// and blank.
void TestCblEntryDetail::values()
{
    CblBook fileBook = book("Saga ", "007", "", "2012");
    fileBook.issueType = QStringLiteral("Annual");
    // The first id has no value and must be passed over for the second, 4000.
    fileBook.databaseIds = { { "ComicVine", "", "" }, { "cv", "", "4000" } };
    // Differs from the file only in ways that must not count: "saga" for "Saga ", 7 for 007,
    // "annual" for "Annual", and a full date whose year is 2012.
    CblLibraryComic same = comic(1, "saga", "7");
    same.date = QStringLiteral("1/1/2012");
    same.format = QStringLiteral("annual");
    same.comicVineId = QStringLiteral("4000");
    CblLibraryComic other = comic(2, "Saga Deluxe", "8");
    other.volume = QStringLiteral("  ");
    other.date = QStringLiteral("1/1/2013");
    other.format = QStringLiteral("TPB");
    CblLibraryComic noYear = comic(3, " ", "");
    CblImportEntry ambiguous = entry(fileBook, { same, other, noYear }, false);
    CblEntryDetail detail(ambiguous, 0, 1, {}, m_dir.path(), amber);
    // File values: Format falls back to the issue type, the id is the first usable one.
    QCOMPARE(labelAt(detail, 1, 1)->text(), QStringLiteral("Saga "));
    QCOMPARE(labelAt(detail, 4, 1)->text(), QStringLiteral("2012"));
    QCOMPARE(labelAt(detail, 5, 1)->text(), QStringLiteral("Annual"));
    QCOMPARE(labelAt(detail, 6, 1)->text(), QStringLiteral("4000"));
    QCOMPARE(labelAt(detail, 3, 1)->text(), QStringLiteral("—"));
    // '007' is '7', case and blanks of a series do not differ: the first
    // comic is marked nowhere; the second differs in series, number, year and format.
    const QString amberStyle = QStringLiteral("color: #b26b00;");
    for (int row = 1; row <= 6; ++row)
        QVERIFY2(labelAt(detail, row, 2)->styleSheet().isEmpty(), qPrintable(QString::number(row)));
    QCOMPARE(labelAt(detail, 1, 3)->styleSheet(), amberStyle);
    QCOMPARE(labelAt(detail, 2, 3)->styleSheet(), amberStyle);
    QVERIFY(labelAt(detail, 3, 3)->styleSheet().isEmpty());
    QCOMPARE(labelAt(detail, 4, 3)->styleSheet(), amberStyle);
    QCOMPARE(labelAt(detail, 5, 3)->styleSheet(), amberStyle);
    // Its Comic Vine id is blank: never marked.
    QVERIFY(labelAt(detail, 6, 3)->styleSheet().isEmpty());
    // Blank values and a year of 0 are never marked, and show "—".
    for (int row = 1; row <= 6; ++row)
        QVERIFY(labelAt(detail, row, 4)->styleSheet().isEmpty());
    QCOMPARE(labelAt(detail, 4, 4)->text(), QStringLiteral("—"));
    QCOMPARE(labelAt(detail, 2, 4)->text(), QStringLiteral("—"));
    // One differing column is enough to mark the row's name: the first comic's series matches, the
    // second's does not.
    QCOMPARE(labelAt(detail, 1, 0)->text(), QStringLiteral("Series ≠"));
    QCOMPARE(labelAt(detail, 1, 0)->styleSheet(), amberStyle);
    QCOMPARE(labelAt(detail, 3, 0)->text(), QStringLiteral("Volume"));
    QCOMPARE(labelAt(detail, 3, 0)->foregroundRole(), QPalette::PlaceholderText);

    // Outer blanks, runs of blanks and case are ignored, and a blank value differs from nothing.
    // Only two filled, unequal values do.
    QVERIFY(!valuesDiffer(QStringLiteral(" A  b "), QStringLiteral("a B")));
    QVERIFY(!valuesDiffer(QStringLiteral("  "), QStringLiteral("x")));
    QVERIFY(valuesDiffer(QStringLiteral("x"), QStringLiteral("y")));
}

// With no candidates, the comics passed as the closest series are merged into a single column,
// where each row lists the distinct values of all of them.
void TestCblEntryDetail::closestSeries()
{
    QList<CblLibraryComic> series;
    // 14 numbers are more than the 12 the Number row lists, so the text has to end with "…".
    for (int n = 1; n <= 14; ++n) {
        CblLibraryComic c
                = comic(quint64(n), "Saga", QString::number(n), true, QStringLiteral("/Image/Saga/%1.cbz").arg(n));
        // Comics 10 to 14 have no volume; the blanks must not appear beside 2012.
        c.volume = n < 10 ? QStringLiteral("2012") : QString();
        // Even numbers get 2012 and odd ones 2013, so the first comic has the later year and the
        // expected "2012, 2013" needs sorting.
        c.date = QStringLiteral("1/1/%1").arg(2012 + n % 2);
        series.append(c);
    }
    // A duplicate of number 1, which must be listed once.
    series.append(series.first());
    CblBook missing = book("Saga", "99", "2012", "2013");
    missing.issueType = QStringLiteral("Annual");
    CblEntryDetail detail(entry(missing, {}, false), 0, 1, series, m_dir.path(), amber);
    const QList<QWidget *> headers = libraryHeaders(detail);
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headerTexts(headers.first()), (QStringList { "Closest series in your library", "Image/Saga" }));
    // The closest series is for information only, so there is nothing to choose.
    QVERIFY(detail.findChildren<QPushButton *>().isEmpty());
    QCOMPARE(labelAt(detail, 2, 2)->text(), QStringLiteral("Has 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, …"));
    QCOMPARE(labelAt(detail, 3, 2)->text(), QStringLiteral("2012"));
    QCOMPARE(labelAt(detail, 4, 2)->text(), QStringLiteral("2012, 2013"));
    // 99 is not among the numbers; the volume and the year are; the format
    // row never compares the issue type.
    QCOMPARE(labelAt(detail, 2, 0)->text(), QStringLiteral("Number ≠"));
    QCOMPARE(labelAt(detail, 3, 0)->text(), QStringLiteral("Volume"));
    QCOMPARE(labelAt(detail, 4, 0)->text(), QStringLiteral("Year"));
    QCOMPARE(labelAt(detail, 5, 0)->text(), QStringLiteral("Format"));
    QCOMPARE(detail.findChild<QLabel *>(QStringLiteral("explanation"))->text().left(22),
             QStringLiteral("No comic found. Tried:"));

    // A comic directly in the root has no folder name to show, so the subtitle becomes "Library".
    CblLibraryComic rootComic = comic(20, "Saga", "1", true, QStringLiteral("/Saga 1.cbz"));
    CblEntryDetail root(entry(book("Saga", "2"), {}, false), 0, 1, { rootComic }, m_dir.path(), amber);
    QCOMPARE(headerTexts(libraryHeaders(root).first()).value(1), QStringLiteral("Library"));
    QCOMPARE(labelAt(root, 2, 2)->text(), QStringLiteral("Has 1"));

    // Sorted by numeric value, with blanks and repeats dropped: plain text order would put 10
    // before 9.
    QCOMPARE(distinctSortedValues({ "10", "", "9", "10", "9a" }), (QStringList { "9", "9a", "10" }));
    const auto same = [](const QString &a, const QString &b) { return a == b; };
    // An empty list or a blank value counts as a match, so missing data never marks a row. Only a
    // filled value absent from a filled list fails.
    QVERIFY(anyValueMatches({}, QStringLiteral("x"), same));
    QVERIFY(anyValueMatches({ "y" }, QStringLiteral(" "), same));
    QVERIFY(!anyValueMatches({ "y" }, QStringLiteral("x"), same));
}

void TestCblEntryDetail::chooses()
{
    const CblCandidate second = placeholder(3, "Batman", "5");
    CblEntryDetail detail(entry(book("Batman", "5"), { comic(2, "Batman", "5"), second }, false), 0, 1, {},
                          m_dir.path(), amber);
    // The spy has to be connected before the click, since it records only later signals.
    QSignalSpy chosen(&detail, &CblEntryDetail::candidateChosen);
    const QList<QPushButton *> buttons = detail.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    // Clicking the second button shows that each button carries its own candidate and not simply
    // the first.
    buttons.at(1)->click();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).value<CblCandidate>(), second);
}

void TestCblEntryDetail::covers()
{
    CblLibraryPlaceholder escaping = placeholder(5, "Saga", "3");
    // A key or hash that would lead out of the covers folder gives an empty path, so no file is
    // looked up for it.
    escaping.coverKey = QStringLiteral("../x");
    QCOMPARE(cblCoverPath(m_dir.path(), escaping), QString());
    CblLibraryComic badHash = comic(6, "Saga", "4");
    badHash.hash = QStringLiteral("a/../../b");
    QCOMPARE(cblCoverPath(m_dir.path(), badHash), QString());
    CblLibraryPlaceholder keyed = placeholder(8, "Saga", "5");
    keyed.coverKey = QStringLiteral("k1");
    // The path is built from the key alone: no k1.jpg exists here. Placeholders have a subfolder
    // of their own, while comics use their hash directly below covers.
    QCOMPARE(cblCoverPath(m_dir.path(), keyed), m_dir.filePath(QStringLiteral("covers/placeholders/k1.jpg")));
    QCOMPARE(cblCoverPath(m_dir.path(), comic(9, "Saga", "6")), m_dir.filePath(QStringLiteral("covers/hash9.jpg")));

    // The first cover exists; the others are missing or refused: the mid box.
    CblEntryDetail detail(entry(book("Saga", "1"), { comic(1, "Saga", "1"), escaping, badHash, keyed }, false), 0, 1,
                          {}, m_dir.path(), amber);
    QList<QLabel *> coverLabels;
    for (QWidget *header : libraryHeaders(detail)) {
        for (QLabel *label : header->findChildren<QLabel *>()) {
            // The accessible name tells the cover from the header's text labels; the panel must
            // keep it for this test and for screen readers.
            if (label->accessibleName() == u"Cover")
                coverLabels.append(label);
        }
    }
    QCOMPARE(coverLabels.size(), 4);
    QCOMPARE(coverLabels.first()->size(), QSize(36, 54));
    QVERIFY(!coverLabels.first()->pixmap().isNull());
    // The saved image is 40 by 60, so it has to be scaled down by 0.9 to fit the 36 by 54 box.
    QVERIFY(coverLabels.first()->pixmap().height() <= 54);
    for (int i = 1; i < 4; ++i) {
        QVERIFY(coverLabels.at(i)->pixmap().isNull());
        QCOMPARE(coverLabels.at(i)->styleSheet(), QStringLiteral("background-color: palette(mid);"));
    }
}

// Tiers run from 0 to 4; a number on either side of that range gives an empty text.
void TestCblEntryDetail::descriptions()
{
    QCOMPARE(tierDescription(0), QStringLiteral("ComicVine ID"));
    QCOMPARE(tierDescription(4), QStringLiteral("series with its year, and number"));
    QCOMPARE(tierDescription(5), QString());
    QCOMPARE(tierDescription(-1), QString());
}

// Widgets need the QApplication this macro creates; the guiless variant would not do.
QTEST_MAIN(TestCblEntryDetail)
#include "tst_cblentrydetail.moc"
