#include "grid/gridlocationinfo.h"

#include <QCoreApplication>

namespace {

QString typeName(Tessary::FileType type)
{
    switch (type) {
    case Tessary::FileType::Manga:
        return QCoreApplication::translate("GridComicsView", "Manga");
    case Tessary::FileType::WesternManga:
        return QCoreApplication::translate("GridComicsView", "Western manga");
    case Tessary::FileType::WebComic:
        return QCoreApplication::translate("GridComicsView", "Web comic");
    case Tessary::FileType::Yonkoma:
        return QCoreApplication::translate("GridComicsView", "Yonkoma");
    // A type without a case of its own is shown as "Comic".
    default:
        return QCoreApplication::translate("GridComicsView", "Comic");
    }
}

} // namespace

QVariantMap folderInfoMap(const Folder &folder, const QUrl &cover)
{
    // The value is a string or a number: -1 children gives the translated "Unknown", 0 gives the
    // number 0.
    const QVariant itemCount = folder.numChildren < 0
            ? QVariant(QCoreApplication::translate("GridComicsView", "Unknown"))
            : QVariant(folder.numChildren);
    return {
        { QStringLiteral("kind"), QStringLiteral("folder") },
        { QStringLiteral("name"), folder.name },
        { QStringLiteral("path"), folder.path },
        { QStringLiteral("cover"), cover },
        { QStringLiteral("itemCount"), itemCount },
        { QStringLiteral("typeName"), typeName(folder.type) },
        { QStringLiteral("finished"), folder.finished },
        { QStringLiteral("completed"), folder.completed },
        { QStringLiteral("added"), qint64(folder.added) },
        { QStringLiteral("updated"), qint64(folder.updated) },
    };
}
