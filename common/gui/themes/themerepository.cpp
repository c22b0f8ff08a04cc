/*
 * Lists theme files from a built-in and a user folder, hands out their JSON by id, and writes
 * edited or imported themes back to the user folder. The load methods turn files into entries that
 * keep only path and meta, while themeJson goes back to the disk on each call. importTheme ends in
 * saveUserTheme, which settles the id, derives the file name from it, writes the file and reloads
 * the user list. The constructor loads nothing, so both lists stay empty until the load methods
 * have run. readJsonObjectFromFile reports failure as an empty object, and its callers test for
 * that.
 */
#include "gui/themes/themerepository.h"

#include "gui/themes/themeid.h"
#include "gui/themes/themeresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString builtinIdPrefix = QStringLiteral("builtin/");
const QString userIdPrefix = QStringLiteral("user/");

// The prefix alone is not enough, because saveUserTheme turns the rest of the id into a file name.
bool isUserThemeId(const QString &id)
{
    return id.startsWith(userIdPrefix) && isAcceptedThemeId(id);
}

// Declared ahead because normalizeArray and normalizeValue call each other.
QJsonValue normalizeValue(const QJsonValue &value);

QJsonArray normalizeArray(const QJsonArray &array)
{
    QJsonArray result;
    for (const QJsonValue &item : array)
        result.append(normalizeValue(item));
    return result;
}

QJsonValue normalizeValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        // The key is not looked at, only the text: "#abcdef" becomes "#ABCDEF" wherever it stands,
        // while "#12345" has five digits and passes through unchanged.
        const QString text = value.toString();
        return isColorString(text) ? QJsonValue(text.toUpper()) : value;
    }
    case QJsonValue::Object:
        // Goes back through the public function, which calls this one for each member, so the
        // recursion follows the nesting of the JSON.
        return normalizeThemeJson(value.toObject());
    case QJsonValue::Array:
        return normalizeArray(value.toArray());
    default:
        return value;
    }
}

} // namespace

ThemeRepository::ThemeRepository(QString builtinDir, QString userDir, QString targetApp)
    : m_builtinDir(std::move(builtinDir))
    , m_userDir(std::move(userDir))
    , m_targetApp(std::move(targetApp))
{
    // Must come before the first load: a resource folder lists no files until its resource is
    // registered.
    initThemeResources();
}

void ThemeRepository::loadBuiltinThemes()
{
    m_builtinThemes.clear();
    const QDir dir(m_builtinDir);
    QStringList files = dir.entryList({ QStringLiteral("builtin_*.json") }, QDir::Files, QDir::Name);
    // With classic, dark, dark1 and light present, the order becomes classic, light, dark, dark1;
    // "dark1" is not "dark" and sorts with the rest.
    std::stable_sort(files.begin(), files.end(), builtinThemeLessThan);
    for (const QString &fileName : std::as_const(files)) {
        const QString name = themeNameFromFileName(fileName);
        // The filter also matches "builtin_.json", which leaves no name to build an id from.
        if (name.isEmpty())
            continue;
        const QString path = dir.absoluteFilePath(fileName);
        const QJsonObject json = readJsonObjectFromFile(path);
        if (json.isEmpty())
            continue;
        // A built-in file of the other program is not this one's theme.
        const ThemeMeta meta = readThemeMeta(json);
        // A missing targetApp counts as a match, so only a file that names a different program is
        // left out.
        if (!meta.targetApp.isEmpty() && meta.targetApp != m_targetApp)
            continue;
        ThemeEntry entry;
        // The id comes from the file name, so "builtin_dark.json" is listed as "builtin/dark". An
        // id inside the file is overwritten in the entry, and themeJson makes the same
        // replacement.
        entry.id = builtinIdPrefix + name;
        entry.path = path;
        entry.meta = meta;
        entry.meta.id = entry.id;
        m_builtinThemes.append(entry);
    }
}

void ThemeRepository::loadUserThemes()
{
    m_userThemes.clear();
    const QDir dir(m_userDir);
    // The folder may not exist before the first save, which creates it. The list is already
    // cleared by then, so it ends up empty.
    if (!dir.exists())
        return;
    const QStringList files = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Unsorted);
    for (const QString &fileName : files) {
        const QString path = dir.absoluteFilePath(fileName);
        const QJsonObject json = readJsonObjectFromFile(path);
        if (json.isEmpty())
            continue;
        ThemeEntry entry;
        entry.meta = readThemeMeta(json);
        // Without an id of its own, "blue.json" becomes "user/blue": the five characters of the
        // suffix are cut. An accepted user id is kept even when it differs from the file name.
        if (entry.meta.id.isEmpty())
            entry.meta.id = userIdPrefix + fileName.chopped(5);
        else if (!isUserThemeId(entry.meta.id))
            // The id names the theme's icon folder and its file when saved, so
            // one in another form is not used as it is.
            entry.meta.id = usableThemeId(QStringLiteral("user-file:") + fileName);
        entry.id = entry.meta.id;
        entry.path = path;
        m_userThemes.append(entry);
    }
}

QList<ThemeListItem> ThemeRepository::availableThemes() const
{
    QList<ThemeListItem> items;
    items.reserve(m_builtinThemes.size() + m_userThemes.size());
    for (const ThemeEntry &entry : m_builtinThemes)
        items.append({ entry.id, entry.meta.displayName, entry.meta.variant, true });
    for (const ThemeEntry &entry : m_userThemes)
        items.append({ entry.id, entry.meta.displayName, entry.meta.variant, false });
    return items;
}

// Answers from the loaded lists. An id can pass here and still give an empty object from themeJson
// when its file has gone or been damaged since the load.
bool ThemeRepository::contains(const QString &id) const
{
    const auto hasId = [&id](const ThemeEntry &entry) { return entry.id == id; };
    return std::any_of(m_builtinThemes.cbegin(), m_builtinThemes.cend(), hasId)
            || std::any_of(m_userThemes.cbegin(), m_userThemes.cend(), hasId);
}

QJsonObject ThemeRepository::themeJson(const QString &id) const
{
    for (const ThemeEntry &entry : m_builtinThemes) {
        if (entry.id != id)
            continue;
        QJsonObject json = readJsonObjectFromFile(entry.path);
        // Returned before the id is added; otherwise a failed read would look like a theme that
        // holds only a meta block.
        if (json.isEmpty())
            return json;
        QJsonObject meta = json.value(QLatin1String("meta")).toObject();
        meta.insert(QLatin1String("id"), entry.id);
        // toObject gave a copy, so the changed block has to be put back.
        json.insert(QLatin1String("meta"), meta);
        return json;
    }
    for (const ThemeEntry &entry : m_userThemes) {
        if (entry.id != id)
            continue;
        QJsonObject json = readJsonObjectFromFile(entry.path);
        // As stored, unless the file's own id was replaced when it was listed.
        QJsonObject meta = json.value(QLatin1String("meta")).toObject();
        const QJsonValue storedId = meta.value(QLatin1String("id"));
        // Only a non-empty string id that differs from the listed one is replaced. A file without
        // an id is returned without one, although it is listed under a name-based id.
        if (!json.isEmpty() && storedId.isString() && !storedId.toString().isEmpty()
            && storedId.toString() != entry.id) {
            meta.insert(QLatin1String("id"), entry.id);
            json.insert(QLatin1String("meta"), meta);
        }
        return json;
    }
    return {};
}

QString ThemeRepository::saveUserTheme(QJsonObject theme)
{
    QDir().mkpath(m_userDir);

    QJsonObject meta = theme.value(QLatin1String("meta")).toObject();
    QString id = meta.value(QLatin1String("id")).toString();
    // Only a user id with a safe name names a file; anything else (none, a
    // built-in, a name that could reach outside the folder) gets a new one.
    if (!isUserThemeId(id)) {
        id = newUserThemeId();
        meta.insert(QLatin1String("id"), id);
    }
    // Filling in the target lets importTheme in another program refuse the file. A target that is
    // already set is kept.
    if (meta.value(QLatin1String("targetApp")).toString().isEmpty())
        meta.insert(QLatin1String("targetApp"), m_targetApp);
    theme.insert(QLatin1String("meta"), meta);

    // "user/blue" is written to blue.json in the user folder. The same id gives the same file, so
    // saving again replaces the earlier content.
    QFile file(m_userDir + QLatin1Char('/') + id.mid(userIdPrefix.size()) + QStringLiteral(".json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // QJsonObject keeps its keys sorted and the indented form uses four
        // spaces, which is the layout of stored theme files.
        file.write(QJsonDocument(normalizeThemeJson(theme)).toJson(QJsonDocument::Indented));
        // Closed before the reload below, so that buffered data has reached the file when
        // loadUserThemes reads it.
        file.close();
    }
    loadUserThemes();
    return id;
}

QString ThemeRepository::importTheme(const QString &filePath, QString *error)
{
    QJsonObject theme = readJsonObjectFromFile(filePath);
    // A valid file that holds an array or an empty object also ends here, with the same message.
    if (theme.isEmpty()) {
        if (error)
            *error = tr("The file could not be read or is not valid JSON.");
        return {};
    }
    QJsonObject meta = theme.value(QLatin1String("meta")).toObject();
    const QString target = meta.value(QLatin1String("targetApp")).toString();
    if (!target.isEmpty() && target != m_targetApp) {
        if (error)
            *error = tr("This theme is for %1, not %2.").arg(target, m_targetApp);
        return {};
    }
    // The file's own id is dropped, so a file that carries the id of a listed theme does not take
    // that theme's place.
    meta.insert(QLatin1String("id"), newUserThemeId());
    theme.insert(QLatin1String("meta"), meta);
    return saveUserTheme(theme);
}

QString defaultUserThemesFolderPath()
{
    // Qt builds this location from the organisation and application names, so they must be set
    // before the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/themes/user");
}

QString themeNameFromFileName(const QString &fileName)
{
    QString name = fileName;
    if (name.endsWith(QLatin1String(".json")))
        name.chop(5);
    if (name.startsWith(QLatin1String("builtin_")))
        name.remove(0, 8);
    return name;
}

int builtinThemeRank(const QString &name)
{
    if (name == QLatin1String("classic"))
        return 0;
    if (name == QLatin1String("light"))
        return 1;
    if (name == QLatin1String("dark"))
        return 2;
    return 3;
}

bool builtinThemeLessThan(const QString &fileNameA, const QString &fileNameB)
{
    const QString a = themeNameFromFileName(fileNameA);
    const QString b = themeNameFromFileName(fileNameB);
    const int rankA = builtinThemeRank(a);
    const int rankB = builtinThemeRank(b);
    // Two different names can share only rank 3, so the comparison by name below orders just the
    // themes without a fixed place.
    if (rankA != rankB)
        return rankA < rankB;
    return a < b;
}

QJsonObject readJsonObjectFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A file cut off halfway is rejected as a whole; no partial object is returned.
    if (parseError.error != QJsonParseError::NoError)
        return {};
    return document.object();
}

ThemeMeta readThemeMeta(const QJsonObject &theme)
{
    // A missing or malformed block reads as an empty object, which gives empty strings and the
    // Dark variant.
    const QJsonObject meta = theme.value(QLatin1String("meta")).toObject();
    ThemeMeta result;
    result.id = meta.value(QLatin1String("id")).toString();
    result.displayName = meta.value(QLatin1String("displayName")).toString();
    result.targetApp = meta.value(QLatin1String("targetApp")).toString();
    result.version = meta.value(QLatin1String("version")).toString();
    result.variant = meta.value(QLatin1String("variant")).toString() == QLatin1String("light") ? ThemeVariant::Light
                                                                                               : ThemeVariant::Dark;
    return result;
}

bool isColorString(const QString &text)
{
    // Anchored on the whole text: "$" alone would also let a trailing line break through.
    static const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QStringLiteral("#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})")));
    return pattern.match(text).hasMatch();
}

QJsonObject normalizeThemeJson(const QJsonObject &theme)
{
    QJsonObject result;
    for (auto it = theme.constBegin(); it != theme.constEnd(); ++it)
        result.insert(it.key(), normalizeValue(it.value()));
    return result;
}
