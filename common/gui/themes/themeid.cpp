/*
 * Makes theme ids and decides which ones may be used as they stand. usableThemeId is the entry for
 * ids of unknown origin: it passes them to isAcceptedThemeId, which checks a built-in name against
 * the fixed list and a user name with isSafeUserThemeName, and it replaces an id that fails.
 */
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

// The prefixes are case-sensitive. "builtin/dark2" is looked up as "dark2"; "user/" fails on its
// empty name.
bool isAcceptedThemeId(const QString &id)
{
    static const QString builtinPrefix = QStringLiteral("builtin/");
    static const QString userPrefix = QStringLiteral("user/");
    if (id.startsWith(builtinPrefix))
        return builtinThemeNames().contains(id.mid(builtinPrefix.size()));
    if (id.startsWith(userPrefix))
        return isSafeUserThemeName(QStringView(id).mid(userPrefix.size()));
    return false;
}

bool isSafeUserThemeName(QStringView name)
{
    // The name becomes a file name and a folder name as it stands: nothing
    // that could climb out of the themes folder, hide the file or read as an
    // option.
    if (name.isEmpty() || name.size() > 64 || name.front() == u'-')
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Plain ASCII ranges, since QChar's letter test would also let in letters of other
        // scripts.
        const bool safe = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
                || u == u'_';
        if (!safe)
            return false;
    }
    return true;
}

// A version 5 UUID is a hash of namespace and text, so changing the namespace would change the ids
// derived so far.
QString usableThemeId(const QString &id)
{
    if (id.isEmpty() || isAcceptedThemeId(id))
        return id;
    static const QUuid ns = QUuid::fromString(QStringLiteral("8f6c2a4e-3d1b-4c59-9a7e-5b2f0d61c3a8"));
    return QStringLiteral("user/") + QUuid::createUuidV5(ns, id).toString(QUuid::WithoutBraces);
}
