// The reading-list web page: its text against a golden file, the details
// line, the summary with and without a translation, the covers, and the page
// as a browser draws it (screenshots kept for a person to judge).

#include "reading_lists/readinglistpage.h"
#include "reading_lists/readinglistpagecovers.h"

#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Builds the page from hand-made entries with a fixed date and checks the returned bytes, first
// against a stored file and then piece by piece. The remaining tests go at the parts that feed the
// page: the style sheet, the plural summary, the details line and the cover encoder with its
// cache. The last test joins them all: it paints covers, encodes them through the cache, writes a
// page and has a browser draw it in three settings. Cover lookups come after the job's future has
// finished, since the cache has nothing to give before that.
const QString dot = QStringLiteral(" \u00B7 ");

// One entry for each shape a list item can take: cover and details, missing with neither, and
// details without a cover. With exactly one of the three missing, the summary reads 3 and 1.
// Quotes, angle brackets, an ampersand and a literal %1 are there to show that titles are escaped
// and not treated as format strings.
QList<ReadingListPageEntry> threeEntries()
{
    return {
        { QStringLiteral("Tom & Jerry <1>"), QStringLiteral("Cat \"and\" Mouse #1"), QByteArray("abc"), false },
        { QStringLiteral("Gone \"2\" %1"), QString(), QByteArray(), true },
        { QStringLiteral("Three"), QStringLiteral("#3"), QByteArray(), false },
    };
}

// The default name needs escaping too, and the date is fixed so that the result does not change
// from day to day.
QString pageText(const QList<ReadingListPageEntry> &entries, const QString &name = QStringLiteral("Lists & <\"more\">"))
{
    return QString::fromUtf8(buildReadingListPage(name, entries, QDate(2020, 3, 2)));
}

// Writes a picture of one colour and returns false if it can't be saved, so callers wrap it in
// QVERIFY.
bool writeImage(const QString &path, QSize size, QColor color, const char *format = "JPG")
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size alone holds uninitialised pixels, so the fill has to come before
    // the save.
    image.fill(color);
    return image.save(path, format);
}

// Bytes that can't be decoded give a null image, whose size matches none of the sizes expected
// below, so a bad encoding fails the comparison without a check of its own.
QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "JPG");
}
} // namespace

// QtTest runs each private slot as a test, and a failing QVERIFY or QCOMPARE returns from that
// slot at once. Later lines may therefore rely on earlier checks having held.
class TestReadingListPage : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheGoldenPage()
    {
        // Kept as raw bytes, not through pageText(), because the comparison with the golden file
        // is byte for byte.
        const QByteArray page
                = buildReadingListPage(QStringLiteral("Lists & <\"more\">"), threeEntries(), QDate(2020, 3, 2));
        const QString goldenPath = TestSupport::testDataDir() + QStringLiteral("/data/readinglistpage.html");
        // Setting the variable, even to nothing, rewrites the golden file from the current output.
        // The comparison then passes by construction, and only the checks further down still say
        // something about the page, so look over the changed file before keeping it.
        if (qEnvironmentVariableIsSet("TESSARY_WRITE_GOLDEN")) {
            // The file object lives only inside this block. Its destructor flushes and closes it
            // before the same path is opened for reading below.
            QFile out(goldenPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(page);
        }
        QFile golden(goldenPath);
        // Opened without the Text flag, so line endings are compared as they are.
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(page, golden.readAll());

        // What the golden file is checked for.
        const QString text = QString::fromUtf8(page);
        QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")));
        QVERIFY(text.contains(QStringLiteral("<title>Lists &amp; &lt;&quot;more&quot;&gt;</title>\n<style>")));
        QVERIFY(text.contains(QStringLiteral("<h1>Lists &amp; &lt;&quot;more&quot;&gt;</h1>")));
        QVERIFY(text.contains(QStringLiteral("<p class=\"summary\">3 comic(s)") + dot
                              + QStringLiteral("1 missing</p>")));
        QVERIFY(text.contains(QStringLiteral("<style>") + QString::fromUtf8(readingListPageStyleSheet)
                              + QStringLiteral("</style>")));
        // The cover bytes abc become YWJj in base64, placed directly in the image address so that
        // the page needs no files beside it. The whole item is matched in one string, which also
        // fixes the order of position, cover, title and details.
        QVERIFY(text.contains(QStringLiteral(
                "<li><span class=\"position\">1</span><img class=\"cover\" src=\"data:image/jpeg;base64,YWJj\" "
                "alt=\"\"><div><div class=\"title\">Tom &amp; Jerry &lt;1&gt;</div><div class=\"details\">Cat "
                "&quot;and&quot; Mouse #1</div></div></li>\n")));
        // The missing entry: its class, the empty cover box, no details, the badge last.
        QVERIFY(text.contains(QStringLiteral(
                "<li class=\"missing\"><span class=\"position\">2</span><div class=\"cover\"></div><div><div "
                "class=\"title\">Gone &quot;2&quot; %1</div></div><span class=\"badge\">Missing</span></li>\n")));
        // The expected date is formatted with the default QLocale, so this check doesn't assume
        // one language. Matching the end of the text also proves that nothing follows the closing
        // tag.
        QVERIFY(text.endsWith(QStringLiteral("</ol>\n<footer>Exported from Tessary on ")
                              + QLocale().toString(QDate(2020, 3, 2), QLocale::LongFormat)
                              + QStringLiteral("</footer>\n</main>\n</body>\n</html>\n")));
    }

    void styleSheetHoldsTheRulesInOrder()
    {
        const QString sheet = QString::fromUtf8(readingListPageStyleSheet);
        const QStringList inOrder {
            ":root {",
            "--background: #f5f4f1;",
            "@media (prefers-color-scheme: dark)",
            "--background: #151517;",
            "* { box-sizing: border-box; }",
            "body {",
            "main {",
            "header {",
            "h1 {",
            ".summary {",
            "ol {",
            "li {",
            "li:first-child {",
            ".position {",
            ".cover {",
            ".title {",
            ".details {",
            ".badge {",
            "li.missing .cover {",
            "li.missing .title {",
            "footer {",
            "@media (max-width: 520px)",
            "@media print",
            "--background: #ffffff;",
            "--missing: #8a4f00;",
            ".badge { border: 1px solid currentColor; }",
        };
        // The search resumes after the end of each match, so a piece counts only if it comes later
        // than the one before. That is how three different --background lines, and .badge once in
        // the main rules and again under print, can all be told apart.
        qsizetype from = 0;
        for (const QString &piece : inOrder) {
            const qsizetype at = sheet.indexOf(piece, from);
            QVERIFY2(at >= 0, qPrintable(piece));
            from = at + piece.size();
        }
        // Print sets every colour but the cover's.
        const QString print = sheet.mid(sheet.indexOf(QStringLiteral("@media print")));
        QVERIFY(!print.contains(QStringLiteral("--cover")));
        // Counts every double hyphen from the print rule to the end of the sheet. A colour
        // variable added to or dropped from that part, or a var() use placed there, changes the 7.
        QCOMPARE(print.count(QStringLiteral("--")), 7);
    }

    void emptyList()
    {
        // With no entries the list element is still written, only empty, and the summary leaves
        // out the missing part instead of saying 0 missing.
        const QString text = pageText({});
        QVERIFY(text.contains(QStringLiteral("<p class=\"summary\">0 comic(s)</p>")));
        QVERIFY(text.contains(QStringLiteral("</header>\n<ol>\n</ol>\n<footer>")));
    }

    // Compiles a small English translation on the spot and compares a plural with a singular.
    // Without a translator Qt only replaces %n and leaves the source text, which is why the other
    // tests expect "3 comic(s)".
    void summaryWithATranslation()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("page_en.ts"));
        QFile ts(source);
        QVERIFY(ts.open(QIODevice::WriteOnly));
        ts.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context><name>ReadingListPage</name>
<message numerus="yes"><source>%n comic(s)</source><translation><numerusform>%n comic</numerusform><numerusform>%n comics</numerusform></translation></message>
<message numerus="yes"><source>%n missing</source><translation><numerusform>%n missing</numerusform><numerusform>%n missing</numerusform></translation></message>
</context>
</TS>
)");
        // Flushes the buffered text to disk; lrelease is a separate process and would otherwise
        // read an incomplete file.
        ts.close();
        const QString compiled = dir.filePath(QStringLiteral("page_en.qm"));
        QProcess lrelease;
        lrelease.start(QStringLiteral(TESSARY_LRELEASE),
                       { QStringLiteral("-silent"), source, QStringLiteral("-qm"), compiled });
        // False if the program can't be started or takes over a minute. A normal end says nothing
        // about success, hence the exit code check that follows.
        QVERIFY(lrelease.waitForFinished(60000));
        QCOMPARE(lrelease.exitCode(), 0);
        QTranslator translator;
        QVERIFY(translator.load(compiled));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // Both pages are built while the translator is installed, and it is removed before the
        // results are checked. A failed check then can't carry the translation over into later
        // tests.
        const QString three = pageText(threeEntries());
        // The first entry isn't missing, so its summary must be the singular form and nothing
        // more.
        const QString one = pageText({ threeEntries().first() });
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(three.contains(QStringLiteral("<p class=\"summary\">3 comics") + dot
                               + QStringLiteral("1 missing</p>")));
        QVERIFY(one.contains(QStringLiteral("<p class=\"summary\">1 comic</p>")));
    }

    // Dates are day/month/year: 2/3/2020 is shown as Mar 2020, and the day never appears. Zero or
    // empty parts count as unknown, so 0/0/2020 and //2011 leave just the year. Without a usable
    // year, as in 1/2/0, or without the slashes, as in a plain 2020, the date is dropped. The dot
    // stands only between two parts that are both present.
    void entryDetails_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("details");
        QTest::newRow("everything") << "Saga"
                                    << "5"
                                    << "2019"
                                    << "2/3/2020"
                                    << QStringLiteral("Saga #5 (2019)") + dot + QStringLiteral("Mar 2020");
        QTest::newRow("number only") << QString() << "5" << QString() << QString() << "#5";
        QTest::newRow("volume only") << QString() << QString() << "2019" << QString() << "(2019)";
        QTest::newRow("unknown day and month") << "Saga" << QString() << QString() << "0/0/2020"
                                               << QStringLiteral("Saga") + dot + QStringLiteral("2020");
        QTest::newRow("date alone") << QString() << QString() << QString() << "2/3/2020"
                                    << "Mar 2020";
        QTest::newRow("year alone") << "Saga" << QString() << QString() << "2020"
                                    << "Saga";
        QTest::newRow("no year") << "Saga" << QString() << QString() << "1/2/0"
                                 << "Saga";
        QTest::newRow("empty parts") << "Saga" << QString() << QString() << "//2011"
                                     << QStringLiteral("Saga") + dot + QStringLiteral("2011");
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << QString();
    }
    void entryDetails()
    {
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, volume);
        QFETCH(QString, date);
        QFETCH(QString, details);
        QCOMPARE(pageEntryDetails(series, number, volume, date), details);
    }

    // Checks the encoder on single files first, then the cache that runs it over a list of paths.
    void covers()
    {
        QTemporaryDir dir;
        const QString tall = dir.filePath(QStringLiteral("tall.jpg"));
        const QString small = dir.filePath(QStringLiteral("small.png"));
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QVERIFY(writeImage(tall, QSize(700, 1000), Qt::darkBlue));
        // A PNG source whose result is still read back as JPG: the output format doesn't depend on
        // the input's.
        QVERIFY(writeImage(small, QSize(60, 100), Qt::darkRed, "PNG"));
        QFile junk(broken);
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        junk.close();

        const QImage shrunk = decoded(encodePageCover(tall));
        // Height is limited to 168 and width follows in proportion: 700 * 168 / 1000 = 117.6,
        // rounded to 118. The 60 x 100 picture is already below the limit and keeps its size,
        // since covers are not enlarged.
        QCOMPARE(shrunk.size(), QSize(118, 168));
        QCOMPARE(decoded(encodePageCover(small)).size(), QSize(60, 100));
        // An unreadable picture and an absent file both give empty bytes, the same value the page
        // takes for an entry without a cover.
        QVERIFY(encodePageCover(broken).isEmpty());
        QVERIFY(encodePageCover(dir.filePath(QStringLiteral("absent.jpg"))).isEmpty());

        // Each distinct path once, in order of first appearance; empty paths never.
        ReadingListPageCovers shared({ tall, QString(), tall, small, broken });
        QCOMPARE(shared.paths(), (QStringList { tall, small, broken }));
        // Nothing before the job ran.
        QVERIFY(shared.coverFor(tall).isEmpty());
        QFuture<QByteArray> future = shared.start();
        future.waitForFinished();
        // One result for each distinct path, the broken one included, so a failed cover doesn't
        // shorten the list.
        QCOMPARE(future.resultCount(), 3);
        QCOMPARE(decoded(shared.coverFor(tall)).height(), 168);
        QCOMPARE(decoded(shared.coverFor(small)).size(), QSize(60, 100));
        QVERIFY(shared.coverFor(broken).isEmpty());
        // An empty path, a path never handed in and a cover that failed all give the same empty
        // answer, so callers need not tell them apart.
        QVERIFY(shared.coverFor(QString()).isEmpty());
        QVERIFY(shared.coverFor(dir.filePath(QStringLiteral("other.jpg"))).isEmpty());
    }

    // Draws one page light, dark and narrow. The checks prove only that a picture came out; how it
    // looks is left to a person, so page and pictures go to a lasting directory while covers and
    // browser profiles are temporary.
    void pageInTheBrowser()
    {
        const QString chromium = TestSupport::chromiumProgram();
        if (chromium.isEmpty())
            QSKIP("needs chromium (scripts/test.sh installs it)");
        const QString artefacts = QStringLiteral(TESSARY_TEST_ARTEFACT_DIR "/tst_readinglistpage");
        QVERIFY(QDir().mkpath(artefacts));

        // Covers of several shapes, drawn like a cover with a title band.
        QTemporaryDir dir;
        const QList<QColor> colors { QColor(0x2b5797), QColor(0xb91d47), QColor(0x00a300), QColor(0xe3a21a) };
        QList<QString> coverPaths;
        for (int i = 0; i < colors.size(); ++i) {
            QImage image(QSize(400, 600), QImage::Format_RGB32);
            image.fill(colors.at(i));
            QPainter painter(&image);
            painter.fillRect(QRect(0, 440, 400, 120), QColor(255, 255, 255, 200));
            painter.setPen(Qt::black);
            QFont font = painter.font();
            font.setPixelSize(72);
            painter.setFont(font);
            painter.drawText(QRect(0, 440, 400, 120), Qt::AlignCenter, QStringLiteral("#%1").arg(i + 1));
            // The painter must let go of the image before it is saved, or drawing may still be
            // pending.
            painter.end();
            const QString path = dir.filePath(QStringLiteral("cover%1.jpg").arg(i));
            QVERIFY(image.save(path));
            coverPaths << path;
        }
        ReadingListPageCovers covers(coverPaths);
        QFuture<QByteArray> future = covers.start();
        future.waitForFinished();
        // The third and fifth entries are both missing, one without a cover and one with, so both
        // looks of a missing item are drawn. The long title tests wrapping, and the day 0 and the
        // empty date test shorter details.
        const QList<ReadingListPageEntry> entries {
            { QStringLiteral("Civil War #1"), pageEntryDetails("Civil War", "1", "2006", "1/7/2006"),
              covers.coverFor(coverPaths.at(0)), false },
            { QStringLiteral("Wolverine #42"), pageEntryDetails("Wolverine", "42", "2003", "0/7/2006"),
              covers.coverFor(coverPaths.at(1)), false },
            { QStringLiteral("X-Factor #8"), pageEntryDetails("X-Factor", "8", "2006", "1/8/2006"), QByteArray(),
              true },
            { QStringLiteral("Fantastic Four #538 & a very long title that has to wrap on a narrow screen"),
              pageEntryDetails("Fantastic Four", "538", "1998", "1/9/2006"), covers.coverFor(coverPaths.at(2)), false },
            { QStringLiteral("Amazing Spider-Man #532"), pageEntryDetails("Amazing Spider-Man", "532", "1999", ""),
              covers.coverFor(coverPaths.at(3)), true },
        };
        const QString page = artefacts + QStringLiteral("/civil_war.html");
        QFile out(page);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(buildReadingListPage(QStringLiteral("Civil War <reading order>"), entries, QDate(2026, 12, 27)));
        // The browser reads the page from disk, so it has to be complete by now.
        out.close();

        struct Shot
        {
            const char *name;
            const char *size;
            bool dark;
        };
        // The widths lie on either side of the sheet's 520px rule: 1000 gives the normal layout,
        // 420 the narrow one.
        for (const Shot &shot : { Shot { "page_light", "1000,900", false }, Shot { "page_dark", "1000,900", true },
                                  Shot { "page_narrow", "420,900", false } }) {
            // A new profile for each shot keeps settings and locks of another browser run out of
            // the picture.
            QTemporaryDir profile;
            const QString png = artefacts + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png");
            // A screenshot left from an earlier run would satisfy the checks below even if the
            // browser drew nothing.
            QFile::remove(png);
            QStringList arguments { QStringLiteral("--headless=new"),
                                    QStringLiteral("--no-sandbox"),
                                    QStringLiteral("--disable-gpu"),
                                    QStringLiteral("--no-first-run"),
                                    QStringLiteral("--hide-scrollbars"),
                                    QStringLiteral("--user-data-dir=") + profile.path(),
                                    QStringLiteral("--window-size=") + QLatin1String(shot.size),
                                    QStringLiteral("--screenshot=") + png };
            // Both switches are meant to make the page's prefers-color-scheme: dark rule apply.
            // The condition covers this one chained statement; the page address is added for every
            // shot.
            if (shot.dark)
                arguments << QStringLiteral("--force-dark-mode")
                          << QStringLiteral("--blink-settings=preferredColorScheme=0");
            arguments << QUrl::fromLocalFile(page).toString();
            QProcess browser;
            // Error output is merged in so that the failure message below can show what the
            // browser complained about.
            browser.setProcessChannelMode(QProcess::MergedChannels);
            browser.start(chromium, arguments);
            QVERIFY(browser.waitForFinished(120000));
            // The size is 0 for a file that doesn't exist, so this one check covers both an absent
            // and a nearly empty picture.
            QVERIFY2(QFileInfo(png).size() > 1000, browser.readAll().constData());
            QImage shotImage(png);
            QVERIFY(!shotImage.isNull());
        }
    }
};

// Drawing text with QPainter needs a GUI application object, which this macro creates.
QTEST_MAIN(TestReadingListPage)
#include "tst_readinglistpage.moc"
