/*
 * Matches the name against one expression built on first use; empty names pass.
 */
#include "folder_management/foldername.h"

#include <QRegularExpression>

bool folderNameHasForbiddenCharacters(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\:*?\"<>|]"));
    return name.contains(forbidden);
}
