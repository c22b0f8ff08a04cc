// The comic properties dialog on real libraries: what it shows right after
// construction and after loading each kind of record, how several records
// are compared, what a save writes (and what it leaves alone), the cover
// choice with its staged files, and walking the rows with "<" and ">".

#include "propertiesfixture.h"
#include "support/modalanswer.h"

#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "library/comicedit.h"
#include "library/coverreplacement.h"
#include "properties_dialog/blurredimage.h"
#include "properties_dialog/propertiesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

using PropertiesFixture::child;
using PropertiesFixture::Library;

namespace {

// Returns the whole content, or an empty array when the file can't be opened. A missing file and
// an empty one therefore look the same, so a test that compares two results must know that the
// first one wasn't empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The four passes written out plainly, channel by channel.
QImage referenceBlur(const QImage &source)
{
    // Premultiplied colours make it right to average all four channels alike: a fully transparent
    // pixel holds zero in every channel, so no hidden colour leaks into its neighbours. The
    // conversion may share its pixels with the source, but the non-const scanLine() below detaches
    // the copy before anything is written.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // Gives a writable reference to one byte. Each pixel takes four bytes, so channel 2 of the
    // pixel at x = 3 is byte 14 of its row.
    auto channel = [&image](int x, int y, int c) -> uchar & { return image.scanLine(y)[x * 4 + c]; };
    // Channels never mix, so each can go through all four passes by itself. The passes work in
    // place and each starts from the rounded bytes of the one before, so the order down, right,
    // up, left is part of the expected result.
    for (int c = 0; c < 4; ++c) {
        for (int x = 0; x < w; ++x) {
            // The running value carries four fractional bits (a byte times 16), so small
            // differences aren't lost at every step. It starts at the edge pixel, which this pass
            // leaves as it is; a start from zero would darken the edge.
            int acc = channel(x, 0, c) * 16;
            for (int y = 1; y < h; ++y) {
                // Moves the running value an eighth of the way towards the pixel. After a 0, two
                // pixels of 255 (4080 scaled) give 0 + 8160 / 16 = 510, stored as 31, then 510 +
                // 7140 / 16 = 956, stored as 59. The division truncates towards zero, which
                // matters when the value falls; a right shift there would round differently.
                acc = acc + ((channel(x, y, c) * 16 - acc) * 2) / 16;
                channel(x, y, c) = static_cast<uchar>(acc >> 4);
            }
        }
        for (int y = 0; y < h; ++y) {
            int acc = channel(0, y, c) * 16;
            for (int x = 1; x < w; ++x) {
                acc = acc + ((channel(x, y, c) * 16 - acc) * 2) / 16;
                channel(x, y, c) = static_cast<uchar>(acc >> 4);
            }
        }
        for (int x = 0; x < w; ++x) {
            // The upward pass starts from the bottom row as the downward pass left it. Running
            // back over the same column spreads each pixel both ways instead of smearing it
            // downwards only.
            int acc = channel(x, h - 1, c) * 16;
            for (int y = h - 2; y >= 0; --y) {
                acc = acc + ((channel(x, y, c) * 16 - acc) * 2) / 16;
                channel(x, y, c) = static_cast<uchar>(acc >> 4);
            }
        }
        for (int y = 0; y < h; ++y) {
            int acc = channel(w - 1, y, c) * 16;
            for (int x = w - 2; x >= 0; --x) {
                acc = acc + ((channel(x, y, c) * 16 - acc) * 2) / 16;
                channel(x, y, c) = static_cast<uchar>(acc >> 4);
            }
        }
    }
    return image;
}

// A dialog reading and writing the library.
struct PreparedDialog : PropertiesDialog
{
    // Both paths are in place before a test hands over any record, so loading and saving work on
    // the temporary library from the first call.
    explicit PreparedDialog(const Library &library)
    {
        setLibraryPath(library.path());
        setDatabasePath(library.data());
    }
};

} // namespace

// Apart from construction, validators and blur, a test builds its own temporary Library, prepares
// rows with SQL, loads records into a dialog, drives the widgets and then checks the database, the
// cover files and the signals. Widgets are looked up by object name, so renaming one in the dialog
// breaks the tests that use it. Qt Test pairs a slot with the slot of the same name ending in
// _data and runs it once per row. Where a message or file chooser is expected, its answer is
// prepared before the call that opens it.
class TestPropertiesDialog : public QObject
{
    Q_OBJECT

private:
    // Each write of a comic's info row counts itself.
    static void countWrites(const Library &library)
    {
        // The trigger fires once for each updated row, even if the new values equal the old ones,
        // so it reveals needless writes that a comparison of columns would miss. Updates made
        // before this call aren't counted, so fixture changes to comic_info belong ahead of it.
        library.sql(QStringLiteral("CREATE TABLE writes (n INTEGER)"));
        library.sql(QStringLiteral("CREATE TRIGGER counting AFTER UPDATE ON comic_info BEGIN INSERT INTO writes "
                                   "VALUES (1); END"));
    }
    static QString writes(const Library &library)
    {
        // Needs countWrites() on the same library first, because that creates the table. The count
        // comes back as text, so callers compare it with strings such as "1".
        return library.sql(QStringLiteral("SELECT count(*) FROM writes")).value(0);
    }
    static bool isGrayscale(PropertiesDialog &dialog)
    {
        // The pixmap may hold the grey picture in a colour format; what counts
        // is that no pixel has any colour.
        const QImage image = child<QLabel>(dialog, "coverLabel")->pixmap().toImage();
        // Without a picture there is nothing to call grey. A null pixmap would otherwise skip both
        // loops and count as grayscale.
        if (image.isNull())
            return false;
        // Every seventh pixel in each direction is enough to find colour in a cover and keeps the
        // scan short.
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                    return false;
            }
        }
        return true;
    }
    static void typeInto(TessaryFieldEdit *edit, const QString &text)
    {
        // Setting the text clears the modified flag of a line edit, so the flag has to be raised
        // afterwards. With the calls swapped, the field would look untouched, as if the program
        // and not the user had filled it.
        edit->setText(text);
        edit->setModified(true);
    }

private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one. A
    // failing check returns early from its test, so prepared answers and the commit hook could
    // otherwise reach the next test; the hook may hold references to local variables that no
    // longer exist.
    void cleanup()
    {
        ModalAnswer::clear();
        ComicEdit::afterRecordsCommitted = nullptr;
    }

    void construction()
    {
        PropertiesDialog dialog;
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->currentIndex(), -1);
        QCOMPARE(child<QLabel>(dialog, "sizeLabel")->text(), QStringLiteral("size"));
        QCOMPARE(child<QLabel>(dialog, "comicVineLinkLabel")->text(), QStringLiteral("Comic Vine link : ..."));
        QCOMPARE(child<QLabel>(dialog, "coverPageNumberLabel")->text(), QStringLiteral("-"));
        // The dialog is never shown here, so isVisible() would be false for every widget.
        // isHidden() tells which ones were hidden explicitly.
        QVERIFY(child<QLineEdit>(dialog, "issueListEdit")->isHidden());
        QVERIFY(child<QLabel>(dialog, "issueListFeedbackLabel")->isHidden());
        QVERIFY(child<QPushButton>(dialog, "previousComicButton")->isHidden());
        QVERIFY(child<QPushButton>(dialog, "nextComicButton")->isHidden());
        QCOMPARE(dialog.sizeHint(), QSize(800, 444));
        // The size text set this way has a space and an upper-case unit, unlike the "1.00Mb" that
        // loadedValues expects after loading a record. The two strings are checked separately and
        // aren't interchangeable.
        dialog.setSize(1.5f);
        QCOMPARE(child<QLabel>(dialog, "sizeLabel")->text(), QStringLiteral("1.50 MB"));
    }

    void validators_data()
    {
        // The column typed holds the keys pressed and shown the text that is left. Two outcomes
        // are told apart: a key that is refused never appears, while a number out of range can
        // stay visible but isn't acceptable.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("day letters") << "dayEdit"
                                     << "ab"
                                     << "" << false;
        // The minus is refused as a key of its own and the 5 is then accepted, so the result is a
        // valid 5 and not an empty field.
        QTest::newRow("day minus") << "dayEdit"
                                   << "-5"
                                   << "5" << true;
        QTest::newRow("day 0") << "dayEdit"
                               << "0"
                               << "0" << false;
        // Both digits can be typed because a range check can't refuse a number that is still being
        // edited. The field keeps 32 and reports it as not acceptable.
        QTest::newRow("day 32") << "dayEdit"
                                << "32"
                                << "32" << false;
        QTest::newRow("month 13") << "monthEdit"
                                  << "13"
                                  << "13" << false;
        // The first four keys build 1999 and the fifth is dropped, so the text stays valid; it
        // isn't cut from the front or replaced.
        QTest::newRow("year fifth digit") << "yearEdit"
                                          << "19999"
                                          << "1999" << true;
        QTest::newRow("count minus") << "countEdit"
                                     << "-3"
                                     << "3" << true;
        QTest::newRow("count letters") << "arcCountEdit"
                                       << "x7"
                                       << "7" << true;
        // Zero is a valid count, in contrast to the day, where the same key leaves unacceptable
        // input.
        QTest::newRow("count zero") << "alternateCountEdit"
                                    << "0"
                                    << "0" << true;
    }

    void validators()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, acceptable);
        PropertiesDialog dialog;
        auto *edit = child<TessaryFieldEdit>(dialog, qPrintable(field));
        // The keys go through the field one at a time, as from a keyboard, so the validator judges
        // each of them. Setting the text in one call would skip that and leave "ab" in the day
        // field.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->hasAcceptableInput(), acceptable);
    }

    void loading_data()
    {
        // The page column follows from the cover page 2 that loading() stores for the comic;
        // placeholders show page 1. A missing file differs from a deleted comic: its cover stays
        // in colour and can be reset, and only there is a message expected.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("grayscale");
        QTest::addColumn<bool>("pageButtonsEnabled");
        QTest::addColumn<bool>("resetEnabled");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("sizeIsDash");
        QTest::addColumn<bool>("typeEnabled");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("comic") << "comic" << false << true << true << "2" << false << true << false;
        QTest::newRow("deleted comic") << "deleted" << true << false << false << "2" << false << true << false;
        QTest::newRow("placeholder with cover key")
                << "placeholderKey" << true << false << false << "1" << true << false << false;
        QTest::newRow("placeholder without cover key")
                << "placeholder" << true << false << false << "1" << true << false << false;
        QTest::newRow("missing file") << "missing" << false << false << true << "2" << false << true << true;
    }

    void loading()
    {
        QFETCH(QString, kind);
        QFETCH(bool, grayscale);
        QFETCH(bool, pageButtonsEnabled);
        QFETCH(bool, resetEnabled);
        QFETCH(QString, page);
        QFETCH(bool, sizeIsDash);
        QFETCH(bool, typeEnabled);
        QFETCH(bool, notFound);

        Library library;
        QVERIFY(library.create(1));
        // Page 2 and type 1 differ from what an unset record would show, so the checks below prove
        // that the values were loaded. The record is read after this update, otherwise it would
        // carry the old values.
        library.sql(QStringLiteral("UPDATE comic_info SET coverPage = 2, type = 1"));
        ComicDB comic = library.comic(QStringLiteral("c1.cbz"));
        ComicRecord record = ComicRecordCase::Comic { comic };
        // The deleted record reuses the information of the existing comic, so page, type and size
        // are the same as for the plain comic. What differs is the grey cover and the disabled
        // cover buttons.
        if (kind == QLatin1String("deleted"))
            record = ComicRecordCase::DeletedComic { comic.info, std::nullopt };
        if (kind == QLatin1String("placeholder"))
            record = library.placeholder(QStringLiteral("S"));
        if (kind == QLatin1String("placeholderKey")) {
            // A key whose file is missing falls back to the unavailable cover.
            record = library.placeholder(QStringLiteral("S"), QStringLiteral("nokey"));
        }
        // The file goes away after the record was read, so the dialog gets a complete record whose
        // comic can't be opened.
        if (kind == QLatin1String("missing"))
            QVERIFY(QFile::remove(library.dir.filePath(QStringLiteral("c1.cbz"))));

        // A message box blocks inside setComics(), so its answer must be waiting before the call.
        // Rows without a message get a null pointer, which is why box is used only under notFound.
        const auto box = notFound ? ModalAnswer::answerMessage(QStringLiteral("OK")) : ModalAnswer::SeenPtr();
        PreparedDialog dialog(library);
        dialog.setComics({ record });
        if (notFound) {
            QVERIFY(box->seen);
            QCOMPARE(box->title, QStringLiteral("Not found"));
            QCOMPARE(box->text, QStringLiteral("Comic not found. You should update your library."));
        }
        // isGrayscale() is also false when there is no picture at all, so the null check that
        // follows is what gives a false result its meaning.
        QCOMPARE(isGrayscale(dialog), grayscale);
        QVERIFY(!child<QLabel>(dialog, "coverLabel")->pixmap().isNull());
        QCOMPARE(child<QLabel>(dialog, "coverLabel")->pixmap().height(), 575);
        QCOMPARE(child<QToolButton>(dialog, "previousCoverPageButton")->isEnabled(), pageButtonsEnabled);
        QCOMPARE(child<QToolButton>(dialog, "nextCoverPageButton")->isEnabled(), pageButtonsEnabled);
        QCOMPARE(child<QToolButton>(dialog, "resetCoverButton")->isEnabled(), resetEnabled);
        QVERIFY(child<QToolButton>(dialog, "customCoverButton")->isEnabled());
        QCOMPARE(child<QLabel>(dialog, "coverPageNumberLabel")->text(), page);
        // Compares two truth values: the test cares whether a size is known, not which one.
        // Placeholders have no file and show the dash; a comic keeps its size even when its file
        // is missing.
        QCOMPARE(child<QLabel>(dialog, "sizeLabel")->text() == QStringLiteral("-"), sizeIsDash);
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->isEnabled(), typeEnabled);
        // The combo index equals the stored type, 1 here. Placeholders have no selection, which Qt
        // expresses as -1.
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->currentIndex(), typeEnabled ? 1 : -1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit comic information"));
        // For a deleted comic the page buttons are disabled but keep their place. Editing several
        // records hides them instead, as multiEdit checks.
        if (kind == QLatin1String("deleted")) {
            QVERIFY(!child<QToolButton>(dialog, "previousCoverPageButton")->isHidden());
            QVERIFY(!child<QToolButton>(dialog, "nextCoverPageButton")->isHidden());
        }
    }

    void loadedValues()
    {
        Library library;
        QVERIFY(library.create(2));
        // The size shown comes from the digits after the first 40 characters of the hash. Here
        // these are 1048576 bytes, and 1048576 / 1024 / 1024 gives the 1.00Mb expected below. The
        // NULL colour stands for unknown and leads to the partially checked box.
        library.sql(QStringLiteral("UPDATE comic_info SET date = '5/3/2001', color = NULL, comicVineID = '77', "
                                   "hash = substr(hash, 1, 40) || '1048576', series = 'Saga', writer = 'W'"));
        // This has to follow the update above, which gives both comics the same full date. Only
        // the second comic then has a date made of a year alone.
        library.setInfo(QStringLiteral("c2.cbz"), QStringLiteral("date = '2001'"));
        PreparedDialog dialog(library);
        const QList<ComicRecord> records { library.record(QStringLiteral("c1.cbz")),
                                           library.record(QStringLiteral("c2.cbz")) };
        QVERIFY(dialog.setComicsForSequentialEditing(0, records));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "dayEdit")->text(), QStringLiteral("5"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "monthEdit")->text(), QStringLiteral("3"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "yearEdit")->text(), QStringLiteral("2001"));
        QCOMPARE(child<QCheckBox>(dialog, "colorCheck")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(child<QLabel>(dialog, "sizeLabel")->text(), QStringLiteral("1.00Mb"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->text(), QStringLiteral("Saga"));
        QCOMPARE(child<TessaryFieldPlainTextEdit>(dialog, "writerEdit")->toPlainText(), QStringLiteral("W"));
        QVERIFY(child<QLabel>(dialog, "comicVineLinkLabel")->text().contains(QStringLiteral("/comic/4000-77/")));
        // At index 0 of two records there is nothing before and one after. The buttons swap their
        // state once the second record is shown.
        QVERIFY(!child<QPushButton>(dialog, "previousComicButton")->isEnabled());
        QVERIFY(child<QPushButton>(dialog, "nextComicButton")->isEnabled());

        // A date that is not day/month/year must not keep the previous one.
        child<QPushButton>(dialog, "nextComicButton")->click();
        QCOMPARE(dialog.currentComicIndex(), 1);
        for (const char *name : { "dayEdit", "monthEdit", "yearEdit" })
            QVERIFY2(child<TessaryFieldEdit>(dialog, name)->text().isEmpty(), name);
        QVERIFY(child<QPushButton>(dialog, "previousComicButton")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "nextComicButton")->isEnabled());

        // The dialog already holds a list of records read with the date 5/3/2001. Empty fields
        // after stepping back show that the record is read from the database again; a dialog using
        // its old copy would show 5, 3 and 2001. Four parts are refused just like a single one.
        library.sql(QStringLiteral("UPDATE comic_info SET date = '1/2/3/4'"));
        child<QPushButton>(dialog, "previousComicButton")->click();
        QCOMPARE(dialog.currentComicIndex(), 0);
        for (const char *name : { "dayEdit", "monthEdit", "yearEdit" })
            QVERIFY2(child<TessaryFieldEdit>(dialog, name)->text().isEmpty(), name);
    }

    void multiEdit_data()
    {
        // The updates column holds SQL assignments, the others the values expected in the dialog.
        // Rows that don't mention a type expect index 0, and rows that don't mention a colour
        // expect the partial state, because these columns then keep their initial values in all
        // three comics.
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<bool>("placeholders");
        QTest::addColumn<QString>("series");
        QTest::addColumn<bool>("typeEnabled");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<int>("color");
        // One statement per comic c1, c2, c3.
        QTest::newRow("same series") << QStringList { "series = 'Saga'", "series = 'Saga'", "series = 'Saga'" } << false
                                     << "Saga" << true << 0 << int(Qt::PartiallyChecked);
        // The comparison is exact: Saga and saga are two values, so the field shows neither.
        QTest::newRow("series differ in case")
                << QStringList { "series = 'Saga'", "series = 'saga'", "series = 'Saga'" } << false << "" << true << 0
                << int(Qt::PartiallyChecked);
        // A missing value counts as a different one. The field must not offer Saga as if all three
        // comics agreed on it.
        QTest::newRow("a null series") << QStringList { "series = 'Saga'", "series = NULL", "series = 'Saga'" } << false
                                       << "" << true << 0 << int(Qt::PartiallyChecked);
        // A disagreement clears the selection but leaves the combo enabled, so the user can still
        // give all the records one type.
        QTest::newRow("types 1, 1, 2") << QStringList { "type = 1", "type = 1", "type = 2" } << false << "" << true
                                       << -1 << int(Qt::PartiallyChecked);
        QTest::newRow("types 1, 1, 1") << QStringList { "type = 1", "type = 1", "type = 1" } << false << "" << true << 1
                                       << int(Qt::PartiallyChecked);
        // The partial state has two causes, a mix of true and false as here and a colour that is
        // unknown. Only agreement on true gives a checked box in the row below.
        QTest::newRow("colours true, false") << QStringList { "color = 1", "color = 0", "color = 1" } << false << ""
                                             << true << 0 << int(Qt::PartiallyChecked);
        QTest::newRow("colours true, true") << QStringList { "color = 1", "color = 1", "color = 1" } << false << ""
                                            << true << 0 << int(Qt::Checked);
        QTest::newRow("two placeholders") << QStringList {} << true << "P" << false << -1 << int(Qt::PartiallyChecked);
    }

    void multiEdit()
    {
        QFETCH(QStringList, updates);
        QFETCH(bool, placeholders);
        QFETCH(QString, series);
        QFETCH(bool, typeEnabled);
        QFETCH(int, typeIndex);
        QFETCH(int, color);
        Library library;
        QVERIFY(library.create(3));
        QList<ComicRecord> records;
        if (placeholders) {
            // Two separate placeholders of the same series, so the shared name P is expected to
            // appear in the field. The updates list of this row is empty because there is no comic
            // row to change.
            records = { library.placeholder(QStringLiteral("P")), library.placeholder(QStringLiteral("P")) };
        } else {
            for (int i = 0; i < updates.size(); ++i) {
                // Files are numbered from 1, so the update at index 0 belongs to c1.cbz. Each
                // record is read after its own update, otherwise it would still hold the old
                // values.
                const QString file = QStringLiteral("c%1.cbz").arg(i + 1);
                library.setInfo(file, updates.at(i));
                records.append(library.record(file));
            }
        }
        PreparedDialog dialog(library);
        dialog.setComics(records);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit selected comics information"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->text(), series);
        // The hint appears whenever the field is empty, both when the series differ and when no
        // comic has one, as in the rows about types and colours. Rows with a shared series skip
        // the check.
        if (series.isEmpty())
            QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->placeholderText(),
                     QStringLiteral("Click to overwrite"));
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->isEnabled(), typeEnabled);
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->currentIndex(), typeIndex);
        QCOMPARE(int(child<QCheckBox>(dialog, "colorCheck")->checkState()), color);
        // Numbers belong to a single issue, so these fields are locked while several records are
        // edited together.
        for (const char *name : { "numberEdit", "arcNumberEdit", "alternateNumberEdit" })
            QVERIFY2(!child<TessaryFieldEdit>(dialog, name)->isEnabled(), name);
        QVERIFY(child<QToolButton>(dialog, "previousCoverPageButton")->isHidden());
        QVERIFY(child<QLabel>(dialog, "coverPageNumberLabel")->isHidden());
        // Resetting is offered for the three comics but not when every record is a placeholder,
        // which has no file to take a cover from.
        QCOMPARE(child<QToolButton>(dialog, "resetCoverButton")->isEnabled(), !placeholders);
    }

    // The text fields and the three date fields are compared like the line
    // fields, the date part by part; a difference in the last record counts
    // as much as one in the second.
    void multiEditComparesTextAndDate_data()
    {
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QStringList>("date");
        // The value that all rows share. A row replaces it in one comic, in the second or the last
        // place, so a comparison that stops too early would fail.
        const QString shared = QStringLiteral("writer = 'W', date = '5/3/2001'");
        QTest::newRow("all the same") << QStringList { shared, shared, shared } << "W"
                                      << QStringList { "5", "3", "2001" };
        // In a plain text field the hint is part of the text itself, so toPlainText() returns it.
        // The line fields keep theirs in placeholderText() and have an empty text.
        QTest::newRow("the last writer differs") << QStringList { shared, shared, "writer = 'X', date = '5/3/2001'" }
                                                 << "Click to overwrite" << QStringList { "5", "3", "2001" };
        QTest::newRow("a null writer") << QStringList { shared, "writer = NULL, date = '5/3/2001'", shared }
                                       << "Click to overwrite" << QStringList { "5", "3", "2001" };
        // Only the part that differs is cleared. 5/3/2001 against 6/3/2001 leaves the day empty
        // and keeps 3 and 2001.
        QTest::newRow("the day differs") << QStringList { shared, shared, "writer = 'W', date = '6/3/2001'" } << "W"
                                         << QStringList { "", "3", "2001" };
        QTest::newRow("the year differs") << QStringList { shared, "writer = 'W', date = '5/3/1999'", shared } << "W"
                                          << QStringList { "5", "3", "" };
        // A NULL date has no part in common with 5/3/2001, so all three fields become empty.
        QTest::newRow("a null date") << QStringList { shared, shared, "writer = 'W', date = NULL" } << "W"
                                     << QStringList { "", "", "" };
        // Here 5/3 still agrees on day and month, and only its absent year counts as a difference.
        // This is more lenient than loading one record, where a date without exactly three parts
        // empties all the fields.
        QTest::newRow("a date of two parts")
                << QStringList { shared, "writer = 'W', date = '5/3'", shared } << "W" << QStringList { "5", "3", "" };
    }

    void multiEditComparesTextAndDate()
    {
        QFETCH(QStringList, updates);
        QFETCH(QString, writer);
        QFETCH(QStringList, date);
        Library library;
        QVERIFY(library.create(3));
        QList<ComicRecord> records;
        for (int i = 0; i < updates.size(); ++i) {
            const QString file = QStringLiteral("c%1.cbz").arg(i + 1);
            // The row is changed before it is read, so the record passed to the dialog already
            // carries the writer and date under test.
            library.setInfo(file, updates.at(i));
            records.append(library.record(file));
        }
        PreparedDialog dialog(library);
        dialog.setComics(records);
        QCOMPARE(child<TessaryFieldPlainTextEdit>(dialog, "writerEdit")->toPlainText(), writer);
        QCOMPARE(child<TessaryFieldEdit>(dialog, "dayEdit")->text(), date.at(0));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "monthEdit")->text(), date.at(1));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "yearEdit")->text(), date.at(2));
    }

    void multiEditCoverIsBlurred()
    {
        Library library;
        QVERIFY(library.create(1));
        PreparedDialog dialog(library);
        const ComicRecord placeholder = library.placeholder(QStringLiteral("P"));
        // The placeholder has no cover of its own, and for this pair the dialog shows the
        // unavailable picture although the comic comes first.
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")), placeholder });
        QImage unavailable(QStringLiteral(":/images/unavailableCover.png"));
        // The expected picture repeats the dialog's steps in the same order: grey, scale to 575,
        // blur. Each step rounds, so another order could give slightly different pixels and break
        // the exact comparison.
        unavailable = unavailable.convertToFormat(QImage::Format_Grayscale8);
        const QImage scaled = QPixmap::fromImage(unavailable).scaledToHeight(575, Qt::SmoothTransformation).toImage();
        const QImage expected = blurredImage(scaled, scaled.rect());
        const QImage shown = child<QLabel>(dialog, "coverLabel")->pixmap().toImage();
        QCOMPARE(shown.size(), expected.size());
        // Image equality takes the format into account, so the shown picture is first converted to
        // the premultiplied format that blurredImage() returns.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        // Grey in, grey out: every pixel has equal red, green and blue.
        const QColor probe = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QCOMPARE(probe.red(), probe.green());
        QCOMPARE(probe.green(), probe.blue());
    }

    void blur()
    {
        // Width and height differ so that mixing them up would show. The channels follow different
        // patterns, and alpha runs from 128 to 208, so premultiplying really changes the colours.
        // The last pixel, for example, has red (8 * 53 + 6 * 17) % 256 = 526 % 256 = 14.
        QImage image(9, 7, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba((x * 53 + y * 17) % 256, (x * 11) % 256, (y * 91) % 256, 128 + x * 10));
        }
        QCOMPARE(blurredImage(image, image.rect()), referenceBlur(image));
        // Outside the rectangle nothing changes.
        const QImage part = blurredImage(image, QRect(2, 2, 4, 3));
        // The result is premultiplied outside the rectangle too, and that conversion can round a
        // colour. Comparing with the original image could therefore fail on pixels that the blur
        // never touched.
        const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(part.pixel(0, 0), premultiplied.pixel(0, 0));
        QCOMPARE(part.pixel(8, 6), premultiplied.pixel(8, 6));
        // The rectangle covers columns 2 to 5 and rows 2 to 4. Blurring a cut-out of that area
        // must give the same pixels, which proves that the passes start at the edges of the
        // rectangle and draw nothing in from outside it.
        QCOMPARE(part.copy(2, 2, 4, 3), referenceBlur(image.copy(2, 2, 4, 3)));
    }

    void multiEditSavesTheYearAlone()
    {
        Library library;
        QVERIFY(library.create(3));
        // Two comics get different dates and the third keeps none, so the day and month fields are
        // empty when the dialog opens. Those empty fields are unmodified and must not be written
        // over the stored parts.
        library.setInfo(QStringLiteral("c1.cbz"), QStringLiteral("date = '5/3/2001'"));
        library.setInfo(QStringLiteral("c2.cbz"), QStringLiteral("date = '9/12/1980'"));
        PreparedDialog dialog(library);
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")), library.record(QStringLiteral("c2.cbz")),
                           library.record(QStringLiteral("c3.cbz")) });
        typeInto(child<TessaryFieldEdit>(dialog, "yearEdit"), QStringLiteral("1999"));
        // The spy has to exist before the click, since it records only later signals. The save
        // must emit accepted once for the whole selection and not once per comic.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Shown so that the visibility check after the save means something: a dialog that was
        // never opened would pass it without closing.
        dialog.show();
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(!dialog.isVisible());
        // The new year is merged into the date of each comic: 5/3/2001 becomes 5/3/1999 and
        // 9/12/1980 becomes 9/12/1999. The comic without a date gets empty day and month parts but
        // keeps both separators, so the year can still be read back as the third part.
        QCOMPARE(library.column(QStringLiteral("date"), QStringLiteral("c1.cbz")), QStringLiteral("5/3/1999"));
        QCOMPARE(library.column(QStringLiteral("date"), QStringLiteral("c2.cbz")), QStringLiteral("9/12/1999"));
        QCOMPARE(library.column(QStringLiteral("date"), QStringLiteral("c3.cbz")), QStringLiteral("//1999"));
        QCOMPARE(library.column(QStringLiteral("edited"), QStringLiteral("c3.cbz")), QStringLiteral("1"));
        // Nothing else was touched.
        QVERIFY(library.isNull(QStringLiteral("series"), QStringLiteral("c1.cbz")));
        QCOMPARE(accepted.count(), 1);
    }

    void clearingTheDateStoresNull()
    {
        Library library;
        QVERIFY(library.create(1));
        library.sql(QStringLiteral("UPDATE comic_info SET date = '5/3/2001'"));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(QStringLiteral("c1.cbz")) }));
        // An empty field counts as a change only when it is marked as modified, which typeInto()
        // does. With all three parts empty the column must become NULL; joining them would store
        // two bare slashes.
        for (const char *name : { "dayEdit", "monthEdit", "yearEdit" })
            typeInto(child<TessaryFieldEdit>(dialog, name), QString());
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(library.isNull(QStringLiteral("date"), QStringLiteral("c1.cbz")));
    }

    void aComicListedTwiceIsWrittenOnce()
    {
        Library library;
        QVERIFY(library.create(1));
        countWrites(library);
        PreparedDialog dialog(library);
        const ComicRecord record = library.record(QStringLiteral("c1.cbz"));
        // The same record appears twice in the selection. The trigger sees one row update, so the
        // save has to merge the duplicates before it writes.
        dialog.setComics({ record, record });
        typeInto(child<TessaryFieldEdit>(dialog, "publisherEdit"), QStringLiteral("Pub"));
        child<QPushButton>(dialog, "saveButton")->click();
        QCOMPARE(writes(library), QStringLiteral("1"));
        QCOMPARE(library.column(QStringLiteral("publisher"), QStringLiteral("c1.cbz")), QStringLiteral("Pub"));
    }

    void nothingModifiedWritesNothing()
    {
        Library library;
        QVERIFY(library.create(2));
        // Counting starts once the library is built, so a count of 0 speaks for the save alone.
        countWrites(library);
        PreparedDialog dialog(library);
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")), library.record(QStringLiteral("c2.cbz")) });
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        dialog.show();
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(writes(library), QStringLiteral("0"));
        // The dialog closes, but without accepted. A listener that refreshes its view on that
        // signal is not woken when there is nothing new.
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(covers.count(), 0);
    }

    void whatIsWritten_data()
    {
        // An empty number means that the column must stay NULL. The type is the text expected in
        // the database; in the rows with index -1 it is the 0 stored before the dialog opened.
        QTest::addColumn<bool>("sequential");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::newRow("sequential, type changed") << true << 3 << "42"
                                                  << "3";
        // Several comics must not all receive the same number, so the typed 42 is dropped here
        // while the type is written to both.
        QTest::newRow("multi-edit, type changed") << false << 2 << ""
                                                  << "2";
        // No selection means no statement about the type, so the stored 0 stays; -1 must never
        // reach the column.
        QTest::newRow("sequential, type left at -1") << true << -1 << "42"
                                                     << "0";
        QTest::newRow("multi-edit, type left at -1") << false << -1 << ""
                                                     << "0";
    }

    void whatIsWritten()
    {
        QFETCH(bool, sequential);
        QFETCH(int, typeIndex);
        QFETCH(QString, number);
        QFETCH(QString, type);
        Library library;
        QVERIFY(library.create(2));
        // Gives the columns that the save should leave alone a known value, so that an accidental
        // overwrite shows up in the checks at the end.
        library.sql(QStringLiteral("UPDATE comic_info SET type = 0, isBis = 0, comicVineID = 'cv'"));
        PreparedDialog dialog(library);
        const QList<ComicRecord> records { library.record(QStringLiteral("c1.cbz")),
                                           library.record(QStringLiteral("c2.cbz")) };
        if (sequential)
            QVERIFY(dialog.setComicsForSequentialEditing(0, records));
        else
            dialog.setComics(records);
        auto *numberEdit = child<TessaryFieldEdit>(dialog, "numberEdit");
        // Editing several comics disables this field. The test enables it and marks it as modified
        // on purpose, to show that the editing mode keeps the number out and not merely the state
        // of the widget.
        numberEdit->setEnabled(true);
        typeInto(numberEdit, QStringLiteral("42"));
        auto *combo = child<QComboBox>(dialog, "typeCombo");
        combo->setCurrentIndex(typeIndex);
        child<QPushButton>(dialog, "saveButton")->click();
        const QString c1 = QStringLiteral("c1.cbz");
        // Checks for NULL rather than empty text, because a save that stored an empty string would
        // also count as having touched the number.
        QCOMPARE(library.isNull(QStringLiteral("number"), c1), number.isEmpty());
        if (!number.isEmpty())
            QCOMPARE(library.column(QStringLiteral("number"), c1), number);
        QCOMPARE(library.column(QStringLiteral("type"), c1), type);
        QCOMPARE(library.column(QStringLiteral("isBis"), c1), QStringLiteral("0"));
        QCOMPARE(library.column(QStringLiteral("comicVineID"), c1), QStringLiteral("cv"));
        // Sequential editing writes the shown comic only.
        QCOMPARE(library.column(QStringLiteral("type"), QStringLiteral("c2.cbz")),
                 sequential ? QStringLiteral("0") : type);
    }

    void coverPagesWrap()
    {
        Library library;
        QVERIFY(library.create(1, 3));
        library.sql(QStringLiteral("UPDATE comic_info SET coverPage = 1, numPages = 3"));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(QStringLiteral("c1.cbz")) }));
        auto *page = child<QLabel>(dialog, "coverPageNumberLabel");
        // From page 1 of 3, going back wraps to 3 and the next step forward wraps to 1. Both ends
        // are passed here, and the steps below reach the last page going forward as well.
        dialog.loadPreviousCover();
        QCOMPARE(page->text(), QStringLiteral("3"));
        QVERIFY(dialog.isCoverChanged());
        dialog.loadNextCover();
        QCOMPARE(page->text(), QStringLiteral("1"));
        // Back on the stored cover page: no change.
        QVERIFY(!dialog.isCoverChanged());
        dialog.loadNextCover();
        dialog.loadNextCover();
        QCOMPARE(page->text(), QStringLiteral("3"));
        dialog.loadNextCover();
        QCOMPARE(page->text(), QStringLiteral("1"));
        QVERIFY(!dialog.isCoverChanged());

        // The cover file is named after the hash of the comic, so its path is the same before and
        // after the save and only its content can change.
        const QString cover = comicCoverPath(library.path(), library.comic(QStringLiteral("c1.cbz")).info.hash);
        const QByteArray before = fileBytes(cover);
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        child<QPushButton>(dialog, "saveButton")->click();
        // The page was moved several times but ended where it began. The save compares with the
        // stored page, so it neither announces a new cover nor rewrites the file.
        QCOMPARE(covers.count(), 0);
        QCOMPARE(fileBytes(cover), before);

        // Another page is a change that is written.
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(QStringLiteral("c1.cbz")) }));
        dialog.loadNextCover();
        child<QPushButton>(dialog, "saveButton")->click();
        // The spy has been counting since before the first save, so the single signal belongs to
        // this one.
        QCOMPARE(covers.count(), 1);
        QCOMPARE(library.column(QStringLiteral("coverPage"), QStringLiteral("c1.cbz")), QStringLiteral("2"));
        QVERIFY(fileBytes(cover) != before);
        // The new picture is prepared under a staged name and the old one can be set aside as
        // .old. Neither may remain after a successful save.
        QVERIFY(!QFile::exists(stagedCoverPath(cover)));
        QVERIFY(!QFile::exists(cover + QStringLiteral(".old")));
    }

    void customCover()
    {
        Library library;
        QVERIFY(library.create(1));
        const QString imagePath = library.dir.filePath(QStringLiteral("landscape.png"));
        // The picture is wider than it is high, unlike a usual cover, so the stored ratio of 1200
        // / 800 = 1.5 also shows that width is divided by height.
        QVERIFY(LibraryFixtures::writeFile(imagePath, LibraryFixtures::imageBytes(QSize(1200, 800), 5)));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(QStringLiteral("c1.cbz")) }));
        // The file chooser blocks inside the click, so the answer has to be arranged first. The
        // seen flag then confirms that the button really opened it.
        const auto chooser = ModalAnswer::chooseFile(imagePath);
        child<QToolButton>(dialog, "customCoverButton")->click();
        QVERIFY(chooser->seen);
        QCOMPARE(dialog.customCover().size(), QSize(1200, 800));
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        child<QPushButton>(dialog, "saveButton")->click();
        const QString file = QStringLiteral("c1.cbz");
        QCOMPARE(library.column(QStringLiteral("originalCoverSize"), file), QStringLiteral("1200x800"));
        QCOMPARE(library.column(QStringLiteral("coverSizeRatio"), file).toDouble(), 1.5);
        QCOMPARE(library.column(QStringLiteral("usesExternalCover"), file), QStringLiteral("1"));
        // A cover from an outside image belongs to no page, so the page number is removed rather
        // than kept at its old value, which would point to the wrong picture.
        QVERIFY(library.isNull(QStringLiteral("coverPage"), file));
        QCOMPARE(covers.count(), 1);
        const QString cover = comicCoverPath(library.path(), library.comic(file).info.hash);
        QVERIFY(QFile::exists(cover));
        QVERIFY(!QFile::exists(stagedCoverPath(cover)));
        QVERIFY(!QFile::exists(cover + QStringLiteral(".old")));
    }

    void invalidDroppedFile()
    {
        Library library;
        QVERIFY(library.create(1));
        const QString notImage = library.dir.filePath(QStringLiteral("notes.png"));
        // The name ends in .png but the content is plain text, so the file can be refused only by
        // trying to decode it.
        QVERIFY(LibraryFixtures::writeFile(notImage, "not an image"));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(QStringLiteral("c1.cbz")) }));
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        dialog.loadCustomCoverImageFromPath(notImage);
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Invalid cover"));
        QCOMPARE(box->text, QStringLiteral("The image is invalid."));
        // A refused image must leave no trace: no pending change that a later save would write and
        // no half-loaded picture.
        QVERIFY(!dialog.isCoverChanged());
        QVERIFY(dialog.customCover().isNull());
    }

    void failedSaveRestoresTheCover()
    {
        Library library;
        QVERIFY(library.create(1));
        const QString file = QStringLiteral("c1.cbz");
        const QString cover = comicCoverPath(library.path(), library.comic(file).info.hash);
        const QByteArray before = fileBytes(cover);
        // fileBytes() returns an empty array for a missing file. Without this check, the later
        // comparison would also succeed if the cover had never existed.
        QVERIFY(!before.isEmpty());
        // SQLite aborts each update of comic_info from here on, which makes the save fail in the
        // database and not at the cover file. The trigger comes after the library is built so that
        // the preparation itself isn't refused.
        library.sql(QStringLiteral("CREATE TRIGGER failing BEFORE UPDATE ON comic_info BEGIN SELECT RAISE(ABORT, "
                                   "'refused'); END"));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(file) }));
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString imagePath = library.dir.filePath(QStringLiteral("red.png"));
        QVERIFY(image.save(imagePath));
        // The test changes both a picture and a text field, so the failed save has a file to undo
        // as well as a record that was refused.
        dialog.loadCustomCoverImageFromPath(imagePath);
        typeInto(child<TessaryFieldEdit>(dialog, "seriesEdit"), QStringLiteral("Lost"));
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        dialog.show();
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Changes not saved"));
        QCOMPARE(box->text, QStringLiteral("The changes could not be saved."));
        // The dialog stays open with what the user typed.
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->text(), QStringLiteral("Lost"));
        // The database refused the record, so the picture must stay the old one too. Cover and
        // record change together or not at all, and no helper file is left beside them.
        QCOMPARE(fileBytes(cover), before);
        QVERIFY(!QFile::exists(stagedCoverPath(cover)));
        QVERIFY(!QFile::exists(cover + QStringLiteral(".old")));
        QCOMPARE(covers.count(), 0);
        // A failed save keeps the dialog open, so the test has to close it itself.
        dialog.close();
    }

    // The record commits before the new cover takes its name; a cover that
    // then cannot take it puts the cover fields back, so a kill or a
    // failure between the two never leaves a new cover with an old record.
    void coverFileRefusedAfterTheRecord()
    {
        Library library;
        QVERIFY(library.create(1));
        const QString file = QStringLiteral("c1.cbz");
        const QString cover = comicCoverPath(library.path(), library.comic(file).info.hash);
        const QByteArray before = fileBytes(cover);
        // The old values are kept to show later that the record was really put back and not just
        // left with some valid value.
        const QString ratio = library.column(QStringLiteral("coverSizeRatio"), file);
        const QString external = library.column(QStringLiteral("usesExternalCover"), file);
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(file) }));
        const QString imagePath = library.dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(LibraryFixtures::writeFile(imagePath, LibraryFixtures::imageBytes(QSize(1200, 800), 5)));
        dialog.loadCustomCoverImageFromPath(imagePath);
        bool reached = false;
        // The hook runs between the commit of the record and the renaming of the cover. At that
        // point the row already describes the new cover while the file still has the old bytes.
        // Removing the staged file makes the renaming fail. A failed check inside the lambda
        // leaves only the lambda, so the test goes on after it.
        ComicEdit::afterRecordsCommitted = [&] {
            reached = true;
            QCOMPARE(library.column(QStringLiteral("usesExternalCover"), file), QStringLiteral("1"));
            QCOMPARE(fileBytes(cover), before);
            QVERIFY(QFile::remove(stagedCoverPath(cover)));
        };
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        child<QPushButton>(dialog, "saveButton")->click();
        // The lambda refers to local variables of this test, so it is removed as soon as the save
        // is over.
        ComicEdit::afterRecordsCommitted = nullptr;
        // Proves that the hook ran. Otherwise its checks would be skipped silently and the staged
        // file would never have been removed.
        QVERIFY(reached);
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Changes not saved"));
        QCOMPARE(fileBytes(cover), before);
        QVERIFY(!QFile::exists(cover + QStringLiteral(".old")));
        // The record was committed before the failure, so these values can only come from a second
        // write that restores them. Nobody is told about a new cover, since the old one is back in
        // both places.
        QCOMPARE(library.column(QStringLiteral("usesExternalCover"), file), external);
        QCOMPARE(library.column(QStringLiteral("coverSizeRatio"), file), ratio);
        QCOMPARE(covers.count(), 0);
    }

    void staleStagedFileIsNotCommitted()
    {
        Library library;
        QVERIFY(library.create(1));
        const QString file = QStringLiteral("c1.cbz");
        const ComicDB comic = library.comic(file);
        const QString cover = comicCoverPath(library.path(), comic.info.hash);
        const QByteArray before = fileBytes(cover);
        const QString usesExternalCover = library.column(QStringLiteral("usesExternalCover"), file);
        // A crash left a staged file; the comic file then became unreadable.
        QVERIFY(LibraryFixtures::writeFile(stagedCoverPath(cover),
                                           LibraryFixtures::imageBytes(QSize(30, 30), 9, "JPG")));
        // With this content no page can be read, so resetting the cover can't produce a new staged
        // picture. The only one present is the leftover.
        QVERIFY(LibraryFixtures::writeFile(library.dir.filePath(file), "broken archive"));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(0, { library.record(file) }));
        dialog.resetCover();
        // A reset counts as a change by request, before it is known whether the comic can deliver
        // a picture. The save therefore does enter the cover step.
        QVERIFY(dialog.isCoverChanged());
        QSignalSpy covers(&dialog, &PropertiesDialog::coverChangedSignal);
        child<QPushButton>(dialog, "saveButton")->click();
        QCOMPARE(covers.count(), 0);
        // If the save merely looked for a staged file, it would take the 30 by 30 leftover for its
        // own result and install it. The old cover has to stay, the leftover has to go and the
        // record must not claim a different source.
        QCOMPARE(fileBytes(cover), before);
        QVERIFY(!QFile::exists(stagedCoverPath(cover)));
        QCOMPARE(library.column(QStringLiteral("usesExternalCover"), file), usesExternalCover);
    }

    void placeholderCustomCover()
    {
        Library library;
        QVERIFY(library.create(1));
        PreparedDialog dialog(library);
        const ComicRecord placeholder = library.placeholder(QStringLiteral("P"));
        // The cover the library holds now, not the one the record was read
        // with, is the one the new cover replaces.
        QImage oldImage(10, 10, QImage::Format_RGB32);
        oldImage.fill(Qt::red);
        const std::optional<QString> oldKey = savePlaceholderCover(library.data(), oldImage);
        QVERIFY(oldKey);
        // The placeholder was read before this line, so its record still knows of no cover while
        // the row now names the red one. That gap is what the last check of this test depends on.
        library.sql(QStringLiteral("UPDATE placeholder SET coverKey = '%1'").arg(*oldKey));
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")), placeholder });
        QImage image(20, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString imagePath = library.dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(image.save(imagePath));
        dialog.loadCustomCoverImageFromPath(imagePath);
        // The signal carries a map from placeholder to its new cover key. A placeholder's picture
        // is found by a key stored in its row, so views need the new key to find the new file.
        QSignalSpy keys(&dialog, &PropertiesDialog::placeholderCoverChanged);
        child<QPushButton>(dialog, "saveButton")->click();
        QCOMPARE(keys.count(), 1);
        // The first call picks the emission and the second its first argument.
        const auto hash = keys.first().first().value<QHash<PlaceholderId, std::optional<QString>>>();
        const PlaceholderId id(std::get<ComicRecordCase::Placeholder>(placeholder).placeholder.id);
        QVERIFY(hash.value(id).has_value());
        QVERIFY(QFile::exists(placeholderCoverPath(library.data(), *hash.value(id))));
        // The key announced, the key in the row and the name of the file must agree, or the
        // placeholder would point to a picture that doesn't exist.
        QCOMPARE(library.sql(QStringLiteral("SELECT coverKey FROM placeholder WHERE id = %1").arg(id.value)).value(0),
                 *hash.value(id));
        // The replaced picture is deleted. Had the save trusted the record, which has no key, the
        // red file would stay behind without any row naming it.
        QVERIFY(!QFile::exists(placeholderCoverPath(library.data(), *oldKey)));
    }

    void sequentialSkipsAndCloses()
    {
        Library library;
        QVERIFY(library.create(2));
        PreparedDialog dialog(library);
        QVERIFY(dialog.setComicsForSequentialEditing(
                0, { library.record(QStringLiteral("c1.cbz")), library.record(QStringLiteral("c2.cbz")) }));
        dialog.show();
        // The second comic disappears after the dialog received its list, so the gap is noticed
        // only when the user steps to it.
        library.sql(QStringLiteral("DELETE FROM comic WHERE fileName = 'c2.cbz'"));
        typeInto(child<TessaryFieldEdit>(dialog, "genreEdit"), QStringLiteral("Noir"));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // Separate counters can't tell which signal came first, so both handlers append to one
        // list.
        QList<QString> order;
        connect(&dialog, &QDialog::accepted, this, [&order] { order.append(QStringLiteral("accepted")); });
        connect(&dialog, &QDialog::rejected, this, [&order] { order.append(QStringLiteral("rejected")); });
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        // This one click does three things in turn: it saves the genre of the first comic, finds
        // that the second is gone and reports it, and closes because no record is left to show.
        child<QPushButton>(dialog, "nextComicButton")->click();
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Comic skipped"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(library.column(QStringLiteral("genere"), QStringLiteral("c1.cbz")), QStringLiteral("Noir"));
        // The save reports accepted first, and closing at the end of the list then reports
        // rejected. A listener must not take the later signal as a sign that nothing was written.
        QCOMPARE(order, (QList<QString> { QStringLiteral("accepted"), QStringLiteral("rejected") }));
        // Closing reset the fields for the next use.
        QVERIFY(child<TessaryFieldEdit>(dialog, "genreEdit")->text().isEmpty());
        QCOMPARE(child<QComboBox>(dialog, "typeCombo")->currentIndex(), -1);
        QCOMPARE(child<QCheckBox>(dialog, "colorCheck")->checkState(), Qt::PartiallyChecked);
    }

    // Every kind of record is checked before anything is written: one that
    // left the library, or a comic that now points to other information,
    // keeps the whole save out, the records that are still there included.
    void removedRecordRefusesTheSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("comic removed") << "comic";
        QTest::newRow("comic with other information") << "relinked";
        QTest::newRow("deleted comic's information removed") << "deleted";
        QTest::newRow("placeholder removed") << "placeholder";
    }

    void removedRecordRefusesTheSave()
    {
        QFETCH(QString, kind);
        Library library;
        QVERIFY(library.create(2));
        // Read while the comic still exists. The dialog later receives this outdated record, just
        // as if the library had changed while the user was choosing.
        const ComicDB second = library.comic(QStringLiteral("c2.cbz"));
        ComicRecord gone = ComicRecordCase::Comic { second };
        if (kind == QLatin1String("comic")) {
            library.sql(QStringLiteral("DELETE FROM comic WHERE fileName = 'c2.cbz'"));
        } else if (kind == QLatin1String("relinked")) {
            // The comic row stays but now refers to another information row. A check that only
            // looks for the comic would pass and then write to information the comic no longer
            // uses.
            library.sql(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('other')"));
            library.sql(QStringLiteral("UPDATE comic SET comicInfoId = (SELECT id FROM comic_info WHERE hash = "
                                       "'other') WHERE fileName = 'c2.cbz'"));
        } else if (kind == QLatin1String("deleted")) {
            // A deleted comic is identified by its information row alone, so removing just the
            // comic wouldn't make it disappear. The comic row goes first because it refers to the
            // information.
            gone = ComicRecordCase::DeletedComic { second.info, std::nullopt };
            library.sql(QStringLiteral("DELETE FROM comic WHERE fileName = 'c2.cbz'"));
            library.sql(QStringLiteral("DELETE FROM comic_info WHERE id = %1").arg(second.info.id));
        } else {
            gone = library.placeholder(QStringLiteral("P"));
            library.sql(QStringLiteral("DELETE FROM placeholder"));
        }
        PreparedDialog dialog(library);
        // The intact comic comes first. A save that checked each record just before writing it
        // would already have changed this one when it met the missing record.
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")), gone });
        typeInto(child<TessaryFieldEdit>(dialog, "genreEdit"), QStringLiteral("Noir"));
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Changes not saved"));
        QVERIFY(box->text.startsWith(QStringLiteral("A comic that you are editing was removed")));
        QVERIFY(library.isNull(QStringLiteral("genere"), QStringLiteral("c1.cbz")));
        // Looks at all information rows, including the one the relinked comic now uses, so a write
        // that landed on the wrong row is found too.
        QCOMPARE(library.sql(QStringLiteral("SELECT count(*) FROM comic_info WHERE genere IS NOT NULL")).value(0),
                 QStringLiteral("0"));
        // The typed text survives the refusal, so the user doesn't lose the work.
        QCOMPARE(child<TessaryFieldEdit>(dialog, "genreEdit")->text(), QStringLiteral("Noir"));
    }

    // One save over a comic, a deleted comic and a placeholder writes each
    // kind's own row, each with its own date.
    void multiEditOverEveryKind()
    {
        Library library;
        QVERIFY(library.create(2));
        library.setInfo(QStringLiteral("c2.cbz"), QStringLiteral("date = '4/5/2010'"));
        // The information has to be read through the comic before the comic row is deleted. Its id
        // then still leads to the comic_info row, which stays in the database.
        const ComicDB second = library.comic(QStringLiteral("c2.cbz"));
        library.sql(QStringLiteral("DELETE FROM comic WHERE fileName = 'c2.cbz'"));
        const ComicRecord placeholder = library.placeholder(QStringLiteral("P"));
        const quint64 placeholderId = std::get<ComicRecordCase::Placeholder>(placeholder).placeholder.id;
        PreparedDialog dialog(library);
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")),
                           ComicRecordCase::DeletedComic { second.info, std::nullopt }, placeholder });
        typeInto(child<TessaryFieldEdit>(dialog, "genreEdit"), QStringLiteral("Noir"));
        typeInto(child<TessaryFieldEdit>(dialog, "yearEdit"), QStringLiteral("1999"));
        child<QPushButton>(dialog, "saveButton")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(library.column(QStringLiteral("genere"), QStringLiteral("c1.cbz")), QStringLiteral("Noir"));
        QCOMPARE(library.column(QStringLiteral("date"), QStringLiteral("c1.cbz")), QStringLiteral("//1999"));
        // In SQL, joining text with NULL gives NULL, so this one comparison also fails if any of
        // the three columns is missing. The year is merged into the date that was there: 4/5/2010
        // becomes 4/5/1999.
        QCOMPARE(library.sql(QStringLiteral(
                                     "SELECT genere || ' ' || date || ' ' || edited FROM comic_info WHERE id = %1")
                                     .arg(second.info.id))
                         .value(0),
                 QStringLiteral("Noir 4/5/1999 1"));
        // Placeholders are stored in a table of their own. This one had no date, so it gets //1999
        // like the first comic, and its series P shows that untouched fields stay.
        QCOMPARE(library.sql(QStringLiteral(
                                     "SELECT genere || ' ' || date || ' ' || series FROM placeholder WHERE id = %1")
                                     .arg(placeholderId))
                         .value(0),
                 QStringLiteral("Noir //1999 P"));
    }
};

// Creates the application object that widgets need before any dialog can be built, then runs the
// slots. The test class is declared in this source file, so the moc output has to be included
// below it, or its meta-object code wouldn't be linked.
QTEST_MAIN(TestPropertiesDialog)
#include "tst_propertiesdialog.moc"
