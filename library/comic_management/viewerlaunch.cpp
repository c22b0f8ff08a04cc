/*
 * Builds the argument lists for the two programs that can show a comic and starts them detached.
 * The arguments go to the process as a list and not through a shell, so paths need no quoting.
 */
#include "comic_management/viewerlaunch.h"

#include "log/logger.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

bool openComicInViewer(const ComicDB &comic, LibraryId libraryId, const QString &libraryRoot,
                       const ViewerLaunchSource &source, const QString &viewerFolder)
{
    const QString program = QDir::cleanPath(viewerFolder + QStringLiteral("/Tessary"));
    QStringList arguments { libraryRoot, QStringLiteral("--comicId=%1").arg(comic.id),
                            QStringLiteral("--libraryId=%1").arg(libraryId) };
    if (source.kind == 1) {
        arguments.append(QStringLiteral("--readingListId=%1").arg(source.sourceId));
        // Entry 0 means none, so the viewer is then told the list alone.
        if (source.entryId != 0)
            arguments.append(QStringLiteral("--readingListEntryId=%1").arg(source.entryId));
    }
    return QProcess::startDetached(program, arguments, viewerFolder);
}

QStringList splitCommandLine(const QString &commandLine)
{
    // A quoted run is tried first, then any run without spaces. For example, "/opt/my reader/run"
    // --file="a b" gives three words: /opt/my reader/run, then --file="a, then b".
    static const QRegularExpression word(QStringLiteral("(?:\"([^\"]*)\")|(\\S+)"));
    QStringList words;
    QRegularExpressionMatchIterator it = word.globalMatch(commandLine);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString quoted = match.captured(1);
        words.append(quoted.isEmpty() ? match.captured(2) : quoted);
    }
    return words;
}

bool runThirdPartyReader(const QString &command, const QString &comicFilePath)
{
    static const QString placeholder = QStringLiteral("{comic_file_path}");
    const QStringList words = splitCommandLine(command);
    if (words.isEmpty()) {
        QLOG_DEBUG() << "Empty command";
        return false;
    }
    QStringList arguments;
    bool placed = false;
    // Word 0 is the program and is never searched for the placeholder.
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString argument = words.at(i);
        if (argument.contains(placeholder)) {
            argument.replace(placeholder, comicFilePath);
            placed = true;
        }
        arguments.append(argument);
    }
    // With the command "reader -f" the arguments become -f and the comic's path.
    if (!placed)
        arguments.append(comicFilePath);
    return QProcess::startDetached(words.first(), arguments, QString());
}
