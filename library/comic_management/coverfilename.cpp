#include "comic_management/coverfilename.h"

std::optional<QString> coverFileNameFor(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    QString fileName = name;
    for (const QChar forbidden : QStringLiteral("<>:\"/\\|?*"))
        fileName.replace(forbidden, QLatin1Char('_'));
    // A leading dot hides the file from a plain listing of the folder.
    qsizetype dots = 0;
    while (dots < fileName.size() && fileName.at(dots) == QLatin1Char('.'))
        ++dots;
    fileName.remove(0, dots);
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName + QStringLiteral(".jpg");
}
