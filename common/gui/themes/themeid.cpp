#include "gui/themes/themeid.h"

#include <QUuid>

const QStringList &builtinThemeNames()
{
    static const QStringList names = { QStringLiteral("classic"), QStringLiteral("light"),  QStringLiteral("dark"),
                                       QStringLiteral("dark1"),   QStringLiteral("dark2"),  QStringLiteral("dark3"),
                                       QStringLiteral("dark4"),   QStringLiteral("light1"), QStringLiteral("light2"),
                                       QStringLiteral("light3"),  QStringLiteral("light4"), QStringLiteral("light5") };
    return names;
}

QString newUserThemeId()
{
    return QStringLiteral("user/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isAcceptedThemeId(const QString &id)
{
    static const QString builtinPrefix = QStringLiteral("builtin/");
    static const QString userPrefix = QStringLiteral("user/");
    if (id.startsWith(builtinPrefix))
        return builtinThemeNames().contains(id.mid(builtinPrefix.size()));
    if (id.startsWith(userPrefix)) {
        const QString uuid = id.mid(userPrefix.size());
        return uuid.size() == 36 && !QUuid::fromString(uuid).isNull();
    }
    return false;
}

QString usableThemeId(const QString &id)
{
    if (id.isEmpty() || isAcceptedThemeId(id))
        return id;
    static const QUuid ns = QUuid::fromString(QStringLiteral("8f6c2a4e-3d1b-4c59-9a7e-5b2f0d61c3a8"));
    return QStringLiteral("user/") + QUuid::createUuidV5(ns, id).toString(QUuid::WithoutBraces);
}
