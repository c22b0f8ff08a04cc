/*
 * Turns change log text into the HTML of the release notes page. parseReleaseNotes() cuts the text
 * into blocks and counts those of the newest series, buildReleaseNotesHtml() renders these first
 * and the others under a title of their own, and releaseNotesPageHtml() wraps the result in a
 * style sheet. The functions keep no state between calls. The generated markup and the style sheet
 * are tied by class names, so a class renamed in one has to be renamed in the other.
 */
#include "gui/dialogs/releasenotes.h"

#include <QCoreApplication>

namespace Tessary {

namespace {

// The blank at the end belongs to each marker: it keeps a "### " line from matching "## ", so a
// section does not start a new release.
const QString releasePrefix = QStringLiteral("## ");
const QString sectionPrefix = QStringLiteral("### ");
const QString bulletPrefix = QStringLiteral("* ");

// Release text, as it is for every language.
const QString introduction = QStringLiteral(
        "This release makes every keyboard shortcut of the library manager and the viewer yours to change. "
        "The new shortcut editor lists the commands by topic and refuses a key that is already taken. "
        "Restoring the default keys is one click away, with a question first. "
        "The about dialog now reports the system the programs run on, screen and renderer included. "
        "And these notes appear once after each update, in whichever program you start first.");

// Uses the full class name of the dialog as context, the same one its tr() would use, so these
// free functions share its translations.
QString translated(const char *text)
{
    return QCoreApplication::translate("Tessary::WhatsNewDialog", text);
}

// Drops blank text, which lets parseReleaseNotes() flush its current block at the first heading,
// when there is nothing collected yet.
void appendBlock(QStringList &blocks, const QString &block)
{
    const QString trimmed = block.trimmed();
    if (!trimmed.isEmpty())
        blocks.append(trimmed);
}

} // namespace

ReleaseNotes parseReleaseNotes(const QString &changelog)
{
    ReleaseNotes notes;
    QString current;
    const QStringList lines = changelog.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(releasePrefix)) {
            appendBlock(notes.blocks, current);
            current = line;
        } else if (!current.isEmpty()) {
            // An empty current means that no release has begun, so the lines before the first
            // heading fall away here.
            current += QLatin1Char('\n') + line;
        }
    }
    // No further heading follows the last release, so it has to be flushed after the loop.
    appendBlock(notes.blocks, current);

    // Counts from the front and stops at the first other series: headings 10.5.1, 10.5.0 and
    // 10.4.2 give 2. A block of the same series further down would not be counted, so the order of
    // the change log matters.
    if (!notes.blocks.isEmpty()) {
        const QString series = releaseSeries(notes.blocks.first());
        notes.latestCount = 1;
        while (notes.latestCount < notes.blocks.size() && releaseSeries(notes.blocks.at(notes.latestCount)) == series)
            ++notes.latestCount;
    }
    return notes;
}

QString releaseSeries(const QString &block)
{
    const QString heading = block.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!heading.startsWith(releasePrefix))
        return {};
    // Skipping empty parts allows more than one blank between the marker and the version.
    const QString version
            = heading.mid(releasePrefix.size()).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QStringList parts = version.split(QLatin1Char('.'));
    // A version without a dot, such as 11, is its own series.
    if (parts.size() >= 2)
        return parts.at(0) + QLatin1Char('.') + parts.at(1);
    return version;
}

// Copies the text character by character and lets each backquote open or close the italics in
// turn. Only the copied characters are escaped, so the tags added here remain markup.
QString changelogInlineHtml(const QString &text)
{
    QString html;
    bool italic = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('`')) {
            html += italic ? QStringLiteral("</i>") : QStringLiteral("<i>");
            italic = !italic;
        } else {
            html += QString(c).toHtmlEscaped();
        }
    }
    return html;
}

// Gives each line that is not blank a div of its own. Lines are trimmed first, so an indented
// bullet looks like any other, and a bullet wrapped onto a second source line yields a bullet and
// then a paragraph.
QString releaseBlockHtml(const QString &block, bool showVersion, bool firstVersion)
{
    QString lines;
    bool firstSection = true;
    const QStringList rawLines = block.split(QLatin1Char('\n'));
    for (const QString &raw : rawLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(releasePrefix)) {
            // Without showVersion the heading line is dropped altogether. The flush variant takes
            // away the top margin for the first version in its group.
            if (showVersion)
                lines += QStringLiteral("<div class=\"%1\">%2</div>")
                                 .arg(firstVersion ? QStringLiteral("version version-flush")
                                                   : QStringLiteral("version"),
                                      changelogInlineHtml(line.mid(releasePrefix.size())));
        } else if (line.startsWith(sectionPrefix)) {
            lines += QStringLiteral("<div class=\"section%1\">%2</div>")
                             .arg(firstSection ? QString() : QStringLiteral(" section-spaced"),
                                  changelogInlineHtml(line.mid(sectionPrefix.size())));
            // From the second section on, each gets space above it; the first one stands directly
            // below the heading.
            firstSection = false;
        } else if (line.startsWith(bulletPrefix)) {
            lines += QStringLiteral("<div class=\"bullet\">&#8226;&nbsp;%1</div>")
                             .arg(changelogInlineHtml(line.mid(bulletPrefix.size())));
        } else {
            lines += QStringLiteral("<div class=\"paragraph\">%1</div>").arg(changelogInlineHtml(line));
        }
    }
    return QStringLiteral("<div class=\"entry\">%1</div>").arg(lines);
}

QString buildReleaseNotesHtml(const ReleaseNotes &notes)
{
    // Also the result when the change log could not be read, since the notes are then left without
    // blocks.
    if (notes.blocks.isEmpty())
        return QStringLiteral("<div class=\"intro\">%1</div>")
                .arg(translated("Release notes are not available.").toHtmlEscaped());

    QString latest;
    for (int i = 0; i < notes.latestCount; ++i)
        latest += releaseBlockHtml(notes.blocks.at(i), notes.latestCount > 1, i == 0);
    // This project has no pages of its own to point to, so the page ends with
    // the release notes: no footer.
    QString html
            = QStringLiteral("<div class=\"intro\">%1</div><div class=\"latest\">%2</div>").arg(introduction, latest);

    if (notes.blocks.size() > notes.latestCount) {
        html += QStringLiteral("<div class=\"previous-title\">%1</div><div class=\"previous\">")
                        .arg(translated("Previous versions").toHtmlEscaped());
        // These always carry their version, because they can come from different series; the first
        // sits flush under the title.
        for (int i = notes.latestCount; i < notes.blocks.size(); ++i)
            html += releaseBlockHtml(notes.blocks.at(i), true, i == notes.latestCount);
        html += QStringLiteral("</div>");
    }
    return html;
}

QString releaseNotesPageHtml(const QString &contentTextColor, const QString &backgroundColor, const QString &linkColor,
                             const QString &body)
{
    // All four values are filled in in one pass, so a percent sign and digit in the notes stay as
    // text.
    return QStringLiteral(
                   "<html><head><style type=\"text/css\">body { margin: 0; color: %1; background-color: %2; "
                   "font-family: Arial; font-size: 14.5pt; font-weight: 300; line-height: 1.3; }.intro { "
                   "margin-bottom: 32px; }.version { font-size: 20pt; font-weight: 700; margin-top: 48px; "
                   "margin-bottom: 20px; }.version-flush { margin-top: 0; }.section { font-size: 16pt; font-weight: "
                   "700; margin-bottom: 8px; }.section-spaced { margin-top: 24px; }.bullet { margin-bottom: 4px; "
                   "}.paragraph { margin-bottom: 12px; }.footer { margin-top: 32px; margin-bottom: 64px; "
                   "}.previous-title { font-size: 24pt; font-weight: 700; margin-bottom: 20px; }a { color: %3; "
                   "}</style></head><body>%4</body></html>")
            .arg(contentTextColor, backgroundColor, linkColor, body);
}

} // namespace Tessary
