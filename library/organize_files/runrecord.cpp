/*
 * Turns the JSON lines of a run's record back into a RunRecord and limits how many record files a
 * library keeps. The reader takes the lines in file order and sorts them by "type", so a record
 * that was appended to later still reads as one.
 */
#include "organize_files/runrecord.h"

#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace OrganizeFiles {

QString organizeFolderPath(const QString &libraryPath)
{
    return libraryDataFolderPath(libraryPath) + QStringLiteral("/organize");
}

bool readRunRecord(const QString &libraryPath, const QString &recordFile, RunRecord *record)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    record->path = recordFile;
    record->moves.clear();
    record->removedDirs.clear();
    record->createdDirs.clear();
    record->removedFolders.clear();
    record->createdFolders.clear();
    record->complete = false;
    const QString root = QDir::cleanPath(libraryPath);
    while (!file.atEnd()) {
        // Trimmed: a record written on Windows ends its lines with CRLF.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // A line that does not parse gives an empty object, whose empty type matches no branch
        // below.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString type = object.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("header")) {
            record->startedAt = qint64(object.value(QStringLiteral("startedAt")).toDouble());
            // The base is stored relative to the library: root "/lib" and base "/Comics" join to
            // "/lib//Comics", which cleans to "/lib/Comics".
            record->basePath
                    = QDir::cleanPath(root + QLatin1Char('/') + object.value(QStringLiteral("base")).toString());
        } else if (type == QLatin1String("move")) {
            FileMove move;
            move.comicId = qint64(quint64(object.value(QStringLiteral("comicId")).toDouble()));
            move.sourcePath = object.value(QStringLiteral("from")).toString();
            move.targetPath = object.value(QStringLiteral("to")).toString();
            record->moves.append(move);
        } else if (type == QLatin1String("removedDir")) {
            record->removedDirs.append(object.value(QStringLiteral("path")).toString());
        } else if (type == QLatin1String("createdDir")) {
            record->createdDirs.append(object.value(QStringLiteral("path")).toString());
        } else if (type == QLatin1String("removedFolder")) {
            record->removedFolders.append(object.value(QStringLiteral("row")).toObject().toVariantMap());
        } else if (type == QLatin1String("createdFolder")) {
            record->createdFolders.append(qint64(object.value(QStringLiteral("id")).toDouble()));
        } else if (type == QLatin1String("footer")) {
            // Each footer overwrites the one before it, and a footer without the flag counts as
            // incomplete.
            record->complete = object.value(QStringLiteral("complete")).toBool(false);
        }
    }
    return true;
}

void pruneRunRecords(const QString &libraryPath)
{
    QDir folder(organizeFolderPath(libraryPath));
    // The recorder names files by milliseconds since the epoch, so sorting by name puts the oldest
    // first.
    const QStringList records = folder.entryList({ QStringLiteral("*.jsonl") }, QDir::Files, QDir::Name);
    // With 12 records only indexes 0 and 1 pass the test and go; with ten or fewer nothing does.
    for (qsizetype i = 0; i + 10 < records.size(); ++i)
        folder.remove(records.at(i));
}

} // namespace OrganizeFiles
