/*
 * Builds the web page of an exported reading list as a single text with its style sheet and covers
 * inside, so the file can be moved on its own. pageEntryDetails shapes the line under a title
 * before the page is made; buildReadingListPage then writes the header, the entries in the order
 * given and the footer. Names, titles, details and translated words are escaped just before they
 * enter the markup, so callers pass plain text. No state is kept between calls, but the result
 * also depends on the default locale and the loaded translations.
 */
#include "reading_lists/readinglistpage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {
// Stands between an entry's text and its date, and between the two counts of the page's summary.
const QString separator = QStringLiteral(" \u00B7 ");
} // namespace

// Kept as one text so the page carries it byte for byte; the order of the
// rules is the order they override each other in.
const char readingListPageStyleSheet[] = R"css(
:root {
  --background: #f5f4f1;
  --card: #ffffff;
  --text: #1d1d1f;
  --muted: #6e6e73;
  --line: #e8e6e1;
  --cover: #dddbd6;
  --missing: #9a5800;
  --missing-background: #fdf1dc;
}
@media (prefers-color-scheme: dark) {
  :root {
    --background: #151517;
    --card: #1f1f22;
    --text: #f2f2f4;
    --muted: #9b9ba2;
    --line: #2d2d31;
    --cover: #2d2d31;
    --missing: #f2b65e;
    --missing-background: #3a2b12;
  }
}
* { box-sizing: border-box; }
body { margin: 0; background: var(--background); color: var(--text); font: 15px/1.4 -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; -webkit-font-smoothing: antialiased; }
main { max-width: 760px; margin: 0 auto; padding: 56px 24px 64px; }
header { margin: 0 4px 28px; }
h1 { margin: 0 0 6px; font-size: 34px; line-height: 1.15; font-weight: 700; letter-spacing: -0.02em; overflow-wrap: anywhere; }
.summary { margin: 0; color: var(--muted); font-size: 14px; }
ol { list-style: none; margin: 0; padding: 0; background: var(--card); border-radius: 14px; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.06), 0 10px 30px rgba(0, 0, 0, 0.07); overflow: hidden; }
li { display: grid; grid-template-columns: 2.5em 56px minmax(0, 1fr) auto; align-items: center; gap: 16px; padding: 12px 20px 12px 12px; border-top: 1px solid var(--line); break-inside: avoid; }
li:first-child { border-top: 0; }
.position { text-align: right; color: var(--muted); font-size: 13px; font-variant-numeric: tabular-nums; }
.cover { display: block; width: 56px; height: 84px; border-radius: 4px; object-fit: cover; background: var(--cover); box-shadow: 0 1px 3px rgba(0, 0, 0, 0.22); }
.title { font-weight: 600; overflow-wrap: anywhere; }
.details { margin-top: 2px; color: var(--muted); font-size: 13px; overflow-wrap: anywhere; }
.badge { padding: 3px 9px; border-radius: 999px; background: var(--missing-background); color: var(--missing); font-size: 11px; font-weight: 600; letter-spacing: 0.06em; text-transform: uppercase; white-space: nowrap; }
li.missing .cover { filter: grayscale(1); opacity: 0.55; }
li.missing .title { color: var(--muted); }
footer { margin-top: 24px; color: var(--muted); font-size: 12px; text-align: center; }
@media (max-width: 520px) {
  main { padding: 28px 12px 40px; }
  h1 { font-size: 26px; }
  li { grid-template-columns: 2em 44px minmax(0, 1fr); gap: 12px; }
  .cover { width: 44px; height: 66px; }
  .badge { grid-column: 3; justify-self: start; }
}
@media print {
  :root {
    --background: #ffffff;
    --card: #ffffff;
    --text: #000000;
    --muted: #555555;
    --line: #dddddd;
    --missing: #8a4f00;
    --missing-background: #ffffff;
  }
  main { max-width: none; padding: 0; }
  ol { border-radius: 0; box-shadow: none; overflow: visible; }
  .badge { border: 1px solid currentColor; }
}
)css";

// Each part puts a space before itself only when something already stands there, so missing parts
// leave no gaps: no series, number 5 and volume 2019 give "#5 (2019)", and a series alone stays as
// it is.
QString pageEntryDetails(const QString &series, const QString &number, const QString &volume, const QString &date)
{
    QString text = series;
    if (!number.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1Char('#') + number;
    }
    if (!volume.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("(%1)").arg(volume);
    }

    QString datePart;
    // An empty date splits into one part, fails the size check below and leaves the date part
    // empty, as does a text without exactly two slashes.
    const QStringList parts = date.split(QLatin1Char('/'));
    if (parts.size() == 3) {
        // Text that is not a number becomes 0, which no calendar date has as day or month, so it
        // ends in the year-only case below.
        const int day = parts.at(0).toInt();
        const int month = parts.at(1).toInt();
        // The year needs its own flag because it can be shown alone: "0/0/abc" must give no date
        // instead of "abc".
        bool yearIsNumber = false;
        const int year = parts.at(2).toInt(&yearIsNumber);
        const QDate stored(year, month, day);
        // The stored text has the day first, QDate takes the year first. "31/2/2021" is no real
        // day and gives "2021", while "15/3/2021" gives the short month name with the year.
        if (stored.isValid())
            datePart = QLocale().toString(stored, QStringLiteral("MMM yyyy"));
        else if (yearIsNumber && year > 0)
            datePart = parts.at(2);
    }

    // The separator is added only between two texts that are both there.
    if (!text.isEmpty() && !datePart.isEmpty())
        return text + separator + datePart;
    // At least one side is empty here, so this is whichever text exists. When both are empty the
    // result is empty and the page leaves out the details line.
    return text + datePart;
}

QByteArray buildReadingListPage(const QString &listName, const QList<ReadingListPageEntry> &entries, const QDate &date)
{
    // Counted ahead of the loop below because the summary stands in the header, above the entries.
    const int missing = int(std::count_if(entries.cbegin(), entries.cend(),
                                          [](const ReadingListPageEntry &entry) { return entry.missing; }));
    // translate() puts the count in place of %n and picks the plural form of the loaded
    // translation. Five entries with two missing read "5 comic(s) · 2 missing" when no translation
    // is loaded; with none missing the second half is left out.
    QString summary = QCoreApplication::translate("ReadingListPage", "%n comic(s)", nullptr, int(entries.size()));
    if (missing > 0)
        summary += separator + QCoreApplication::translate("ReadingListPage", "%n missing", nullptr, missing);
    // Escaped once for both the title element and the heading.
    const QString escapedName = listName.toHtmlEscaped();

    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<meta name=\"generator\" content=\"Tessary\">\n");
    // Both values go in with one arg() call, so a "%2" in the list's name is not taken for a
    // placeholder. The style sheet stays unescaped because browsers do not decode entities inside
    // a style element.
    page += QStringLiteral("<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n<main>\n")
                    .arg(escapedName, QString::fromUtf8(readingListPageStyleSheet));
    page += QStringLiteral("<header>\n<h1>%1</h1>\n<p class=\"summary\">%2</p>\n</header>\n<ol>\n")
                    .arg(escapedName, summary.toHtmlEscaped());

    // The same for each missing entry, so it is translated and escaped once.
    const QString badge = QStringLiteral("<span class=\"badge\">%1</span>")
                                  .arg(QCoreApplication::translate("ReadingListPage", "Missing").toHtmlEscaped());
    // Written out as text because the style sheet turns the list's own numbering off. Missing
    // entries are counted too, so positions match the reading order.
    int position = 0;
    for (const ReadingListPageEntry &entry : entries) {
        ++position;
        // The image type is fixed, so cover bytes must be JPEG, which is what encodePageCover
        // produces. Without a cover an empty block of the same class fills the grid column and
        // keeps the titles aligned.
        const QString cover = entry.cover.isEmpty()
                ? QStringLiteral("<div class=\"cover\"></div>")
                : QStringLiteral("<img class=\"cover\" src=\"data:image/jpeg;base64,%1\" alt=\"\">")
                          .arg(QString::fromLatin1(entry.cover.toBase64()));
        // One pass over the four values: a "%1" inside a title stays text.
        page += QStringLiteral("<li%1><span class=\"position\">%2</span>%3<div><div class=\"title\">%4</div>")
                        .arg(entry.missing ? QStringLiteral(" class=\"missing\"") : QString(),
                             QString::number(position), cover, entry.title.toHtmlEscaped());
        if (!entry.details.isEmpty())
            page += QStringLiteral("<div class=\"details\">%1</div>").arg(entry.details.toHtmlEscaped());
        // Closes the block opened before the title. Title and details share one grid column, and
        // the badge must come after this to land in the next.
        page += QStringLiteral("</div>");
        if (entry.missing)
            page += badge;
        page += QStringLiteral("</li>\n");
    }

    // The date follows the default locale while the sentence follows the loaded translation, so
    // the two can differ in language.
    const QString footer = QCoreApplication::translate("ReadingListPage", "Exported from Tessary on %1")
                                   .arg(QLocale().toString(date, QLocale::LongFormat));
    page += QStringLiteral("</ol>\n<footer>%1</footer>\n</main>\n</body>\n</html>\n").arg(footer.toHtmlEscaped());
    // Has to stay UTF-8 to agree with the charset named in the page's head.
    return page.toUtf8();
}
