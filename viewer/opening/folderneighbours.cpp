/*
 * Lists the comics or images of a folder in natural order and answers questions of position from
 * that list: which comic comes before or after a file, and which page an image is. Nothing is
 * cached, so each lookup in a folder reads it again.
 */
#include "opening/folderneighbours.h"

#include "comic/comic.h"
#include "util/naturalsort.h"
#include "util/supportedfiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Tessary {

namespace {

QStringList namesInNaturalOrder(const QString &folder, const QStringList &patterns)
{
    QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    std::sort(names.begin(), names.end(), naturalLessThan);
    return names;
}

} // namespace

const QStringList &comicFilePatterns()
{
    return comicFileNameFilters();
}

QStringList comicFilesInFolder(const QString &folder)
{
    return namesInNaturalOrder(folder, comicFilePatterns());
}

FolderNeighbours findSiblingComicsInFolder(const QString &folder, const QString &fileName)
{
    const QStringList names = comicFilesInFolder(folder);
    const qsizetype i = names.indexOf(fileName);
    FolderNeighbours neighbours;
    // A name missing from the list gives i = -1, which fails this test, while i + 1 = 0 below
    // picks the first comic. With three names, i = 2 has a previous one, but 3 < 3 fails and next
    // stays empty.
    if (i > 0)
        neighbours.previous = folder + QLatin1Char('/') + names.at(i - 1);
    if (i + 1 < names.size())
        neighbours.next = folder + QLatin1Char('/') + names.at(i + 1);
    return neighbours;
}

int imagePageInFolder(const QString &folder, const QString &atFileName)
{
    const QStringList names = namesInNaturalOrder(folder, Comic::supportedImageNameFilters());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).endsWith(atFileName))
            return int(i);
    }
    return 0;
}

bool isImageFileName(const QString &path)
{
    // The image formats are listed in lower case; "P07.PNG" is as much an
    // image as "p07.png".
    return Comic::supportedImageSuffixes().contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

} // namespace Tessary
