#pragma once

#include <QString>
#include <QStringList>

// The what's-new page's reading of the change log, in its small Markdown
// subset: "## " starts a release, "### " a section, "* " a bullet, text
// between backquotes is set in italics, everything else is escaped.
namespace Tessary {

struct ReleaseNotes
{
    // One block per release, in the change log's order (newest first), each
    // starting with its "## " line.
    QStringList blocks;
    // How many blocks from the front belong to the newest release series.
    int latestCount = 0;
};

// Everything before the first "## " line (the title) is left out.
ReleaseNotes parseReleaseNotes(const QString &changelog);
// "10.5" for a block headed "## 10.5.1 (date)"; empty without a heading.
QString releaseSeries(const QString &block);
QString changelogInlineHtml(const QString &text);
QString releaseBlockHtml(const QString &block, bool showVersion, bool firstVersion);
// The page body: the introduction, the newest series (version headings only
// when it holds more than one release) and the previous versions.
QString buildReleaseNotesHtml(const ReleaseNotes &notes);
// The body in the page's style sheet, the colours as #rrggbb names.
QString releaseNotesPageHtml(const QString &contentTextColor, const QString &backgroundColor, const QString &linkColor,
                             const QString &body);

} // namespace Tessary
