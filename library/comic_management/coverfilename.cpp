#include "comic_management/coverfilename.h"

std::optional<QString> coverFileNameFor(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    QString fileName = name;
    for (const QChar forbidden : QStringLiteral("<>:\"/\\|?*"))
        fileName.replace(forbidden, QLatin1Char('_'));
    return fileName + QStringLiteral(".jpg");
}
