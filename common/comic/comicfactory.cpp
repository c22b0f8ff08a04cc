/*
 * Chooses the comic class from the disk state and the file suffix alone: no content is read, and
 * the new object is not given the path.
 */
#include "comicfactory.h"

#include "comic/filecomic.h"
#include "comic/foldercomic.h"
#include "comic/pdfcomic.h"

#include <QFileInfo>

Comic *createComic(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    if (info.isFile()) {
        if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            return new PDFComic();
        return new FileComic();
    }
    if (info.isDir())
        return new FolderComic();
    return nullptr;
}
