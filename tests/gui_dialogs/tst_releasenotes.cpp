// The what's-new page's reading of a change log: releases cut into blocks,
// the newest series together, the Markdown subset and the escaping.

#include "gui/dialogs/releasenotes.h"

#include <QTest>

using namespace Tessary;

namespace {

// Four releases in the series 10.5, 10.4 and 9.0, used both for the parser and for the whole page.
// One heading carries a date and the others do not, text stands before the first release, and the
// 10.5.0 paragraph has characters that HTML must escape next to a code span.
const QString threeSeries = QStringLiteral(
        "# Release notes\n"
        "Text before the first release is not shown.\n"
        "\n"
        "## 10.5.1 (2026-12-01)\n"
        "### Viewer\n"
        "* First `bullet`\n"
        "### Library\n"
        "* Second\n"
        "\n"
        "## 10.5.0\n"
        "A paragraph with 5 < 6 & `code`\n"
        "## 10.4.0\n"
        "* Old\n"
        "## 9.0\n"
        "* Older\n");

// The cast matters in Qt 6, where QString::count returns a wider type than the int literals that
// QCOMPARE sets against it.
int count(const QString &text, const QString &part)
{
    return static_cast<int>(text.count(part));
}

} // namespace

class TestReleaseNotes : public QObject
{
    Q_OBJECT

private slots:
    void blocksAndLatestCount_data()
    {
        QTest::addColumn<QString>("changelog");
        QTest::addColumn<QStringList>("firstLines");
        QTest::addColumn<int>("latestCount");
        // The expected count is 2 because 10.5.1 and 10.5.0 share the series 10.5, and 10.4.0 ends
        // the run.
        QTest::newRow("three series") << threeSeries
                                      << QStringList{ "## 10.5.1 (2026-12-01)", "## 10.5.0", "## 10.4.0", "## 9.0" } << 2;
        // 2.1.1 belongs to the same series as 2.1.0, but 2.0.3 stands between them. The count
        // covers the unbroken run at the top, so it is 1 and not 2, and the blocks keep the order
        // of the file.
        QTest::newRow("one release in the newest series")
                << QStringLiteral("## 2.1.0\n* a\n## 2.0.3\n* b\n## 2.1.1\n* c\n") << QStringList{ "## 2.1.0", "## 2.0.3", "## 2.1.1" }
                << 1;
        QTest::newRow("no heading") << QStringLiteral("# Title\n* nothing\n") << QStringList{} << 0;
        QTest::newRow("empty") << QString() << QStringList{} << 0;
        // Four hashes, or two without a space, leave the line inside the block of 1.0. The two
        // releases found are of different series, 1.0 and 1.1, hence the count of 1.
        QTest::newRow("only \"## \" starts a release")
                << QStringLiteral("## 1.0\n#### not a release\n##x\n## 1.1\n") << QStringList{ "## 1.0", "## 1.1" } << 1;
    }

    void blocksAndLatestCount()
    {
        QFETCH(QString, changelog);
        QFETCH(QStringList, firstLines);
        QFETCH(int, latestCount);
        const ReleaseNotes notes = parseReleaseNotes(changelog);
        QStringList lines;
        // Comparing the text up to the first newline shows where the log was cut, without spelling
        // out whole blocks in the data table.
        for (const QString &block : notes.blocks)
            lines << block.section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(lines, firstLines);
        QCOMPARE(notes.latestCount, latestCount);
        // The blank line that separates two releases in the log must not stay at the end of a
        // block.
        for (const QString &block : notes.blocks)
            QCOMPARE(block, block.trimmed());
    }

    void series_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        // The series is the first two parts of the version number: 10.5.1 gives 10.5, and neither
        // the date nor the lines below the heading take part.
        QTest::newRow("with a date") << "## 10.5.1 (2026-12-01)\n* x" << "10.5";
        QTest::newRow("two parts") << "## 10.5" << "10.5";
        QTest::newRow("one part") << "## 10" << "10";
        // A third-level heading names a section, not a release, so the result is empty even though
        // a version number follows.
        QTest::newRow("not a heading") << "### 10.5.1" << "";
        QTest::newRow("leading blank") << "  ## 3.2.1  " << "3.2";
    }

    void series()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(releaseSeries(block), expected);
    }

    void inlineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("italics") << "a `b` c" << "a <i>b</i> c";
        QTest::newRow("escaped") << "5 < 6 & \"x\" > y" << "5 &lt; 6 &amp; &quot;x&quot; &gt; y";
        // Markup in the change log is shown as text. Escaping therefore must not touch the italic
        // tags that the function itself makes from backquotes, as the first row shows.
        QTest::newRow("markup is text") << "<b>bold</b>" << "&lt;b&gt;bold&lt;/b&gt;";
        QTest::newRow("unmatched backquote") << "open `end" << "open <i>end";
    }

    void inlineText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(changelogInlineHtml(text), expected);
    }

    // The first flag decides whether the version heading is written, the second whether it is
    // flush. The expected text also fixes that the blank line gives no output and that the first
    // section stays unspaced while the later ones, Two and Three, get the extra class.
    void blockLines()
    {
        const QString block = QStringLiteral("## 1.2.3\n### One\n* a `b`\n\n### Two\nplain & simple\n### Three");
        QCOMPARE(releaseBlockHtml(block, true, true),
                 QStringLiteral("<div class=\"entry\"><div class=\"version version-flush\">1.2.3</div>"
                                "<div class=\"section\">One</div><div class=\"bullet\">&#8226;&nbsp;a <i>b</i></div>"
                                "<div class=\"section section-spaced\">Two</div>"
                                "<div class=\"paragraph\">plain &amp; simple</div>"
                                "<div class=\"section section-spaced\">Three</div></div>"));
        QVERIFY(releaseBlockHtml(block, true, false).startsWith(QLatin1String("<div class=\"entry\"><div class=\"version\">1.2.3</div>")));
        // Without a heading the flush flag has no effect: no version class of either kind may
        // appear.
        QVERIFY(!releaseBlockHtml(block, false, true).contains(QLatin1String("version")));
    }

    // 10.5.1 and 10.5.0 are both headed, the first flush; 10.4.0 and 9.0 come
    // under "Previous versions", the first of them flush too.
    void pageOfSeveralSeries()
    {
        const QString html = buildReleaseNotesHtml(parseReleaseNotes(threeSeries));
        QVERIFY(html.startsWith(QLatin1String("<div class=\"intro\">")));
        const int latest = static_cast<int>(html.indexOf(QLatin1String("<div class=\"latest\">")));
        const int previous = static_cast<int>(html.indexOf(QLatin1String("<div class=\"previous-title\">Previous versions</div>")));
        // The intro comes first, so a found position is above 0; indexOf gives -1 when the part is
        // missing.
        QVERIFY(latest > 0);
        QVERIFY(previous > latest);
        // Cutting the page at the title of the older releases lets the checks below tell in which
        // half a release landed, not just that it is somewhere on the page.
        const QString latestPart = html.mid(latest, previous - latest);
        const QString previousPart = html.mid(previous);
        // The closing tag is part of the search text, so the heading must match to its end, date
        // included. A count of 1 rules out a missing release as well as a repeated one.
        QCOMPARE(count(latestPart, QStringLiteral("<div class=\"version version-flush\">10.5.1 (2026-12-01)</div>")), 1);
        QCOMPARE(count(latestPart, QStringLiteral("<div class=\"version\">10.5.0</div>")), 1);
        QVERIFY(!latestPart.contains(QLatin1String("10.4.0")));
        QCOMPARE(count(previousPart, QStringLiteral("<div class=\"version version-flush\">10.4.0</div>")), 1);
        QCOMPARE(count(previousPart, QStringLiteral("<div class=\"version\">9.0</div>")), 1);
        QVERIFY(latestPart.contains(QLatin1String("5 &lt; 6 &amp; <i>code</i>")));
        QVERIFY(!html.contains(QLatin1String("Text before")));
        // The start of a closing tag is included so that the words may still occur inside a
        // sentence of the page; what must not appear is the log's title as the end of an element.
        QVERIFY(!html.contains(QLatin1String("Release notes</")));
    }

    // When the newest series has one release, its version is left out, and with no older series
    // the part for previous versions goes too. The sections of the release remain.
    void singleNewestReleaseHasNoHeading()
    {
        const QString html = buildReleaseNotesHtml(parseReleaseNotes(QStringLiteral("## 2.1.0\n### New\n* a\n")));
        // The quote is left open on purpose of matching: this finds the plain version class and
        // the flush one alike.
        QVERIFY(!html.contains(QLatin1String("class=\"version")));
        QVERIFY(html.contains(QLatin1String("<div class=\"section\">New</div>")));
        QVERIFY(!html.contains(QLatin1String("previous")));
    }

    void withoutReleasesOnlyTheNotice_data()
    {
        QTest::addColumn<QString>("changelog");
        QTest::newRow("no heading") << "# Title\n* x\n";
        QTest::newRow("nothing") << "";
    }

    // A log without a release heading and an empty log must give the same page, the notice alone,
    // with neither a latest nor a previous part.
    void withoutReleasesOnlyTheNotice()
    {
        QFETCH(QString, changelog);
        QCOMPARE(buildReleaseNotesHtml(parseReleaseNotes(changelog)),
                 QStringLiteral("<div class=\"intro\">Release notes are not available.</div>"));
    }

    // The placeholders are filled in one step: a percent sign in the body
    // stays as it is.
    void pageTemplateFillsOnce()
    {
        // The arguments are the text colour, the background colour, the link colour and the body,
        // in that order; three different colours make a swap visible.
        const QString page = releaseNotesPageHtml(QStringLiteral("#111111"), QStringLiteral("#222222"),
                                                  QStringLiteral("#333333"), QStringLiteral("100% %1 %2"));
        QVERIFY(page.contains(QLatin1String("body { margin: 0; color: #111111; background-color: #222222;")));
        QVERIFY(page.contains(QLatin1String("a { color: #333333; }")));
        QVERIFY(page.endsWith(QLatin1String("<body>100% %1 %2</body></html>")));
    }
};

// The test class has Q_OBJECT and is defined in this source file, so the moc output has to be
// included here, after the class.
QTEST_MAIN(TestReleaseNotes)
#include "tst_releasenotes.moc"
