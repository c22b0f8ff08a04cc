#include "library/tessarylibraries.h"

#include "library/librarylistformat.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

namespace {

const QString librariesKey = QStringLiteral("LIBRARIES");

// Replaces the content of the library's id file. A library folder that cannot
// take the file keeps its UUID in the list alone.
void writeIdFile(const QString &libraryPath, const QUuid &uuid)
{
    QFile file(TessaryLibraries::libraryIdFilePath(libraryPath));
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    file.write(uuid.toString(QUuid::WithoutBraces).toLatin1());
}

// The null UUID when the file is missing or its first line is no UUID.
QUuid readIdFile(const QString &libraryPath)
{
    QFile file(TessaryLibraries::libraryIdFilePath(libraryPath));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A UUID is 38 characters at most; a longer first line is no UUID anyway.
    const QByteArray line = file.readLine(256).trimmed();
    return QUuid::fromString(QLatin1String(line));
}

} // namespace

TessaryLibraries::TessaryLibraries() = default;

TessaryLibraries::TessaryLibraries(const TessaryLibraries &other)
    : QObject()
    , m_libraries(other.m_libraries)
    , m_loadedDamaged(other.m_loadedDamaged)
{
}

TessaryLibraries &TessaryLibraries::operator=(const TessaryLibraries &other)
{
    m_libraries = other.m_libraries;
    m_loadedDamaged = other.m_loadedDamaged;
    return *this;
}

TessaryLibraries::~TessaryLibraries() = default;

QStringList TessaryLibraries::getNames() const
{
    QStringList names;
    names.reserve(m_libraries.size());
    for (const LibraryEntry &library : m_libraries)
        names.append(library.name);
    return names;
}

QString TessaryLibraries::getPath(const QString &name) const
{
    for (const LibraryEntry &library : m_libraries) {
        if (library.name == name)
            return library.path;
    }
    return {};
}

QString TessaryLibraries::getPath(int id) const
{
    for (const LibraryEntry &library : m_libraries) {
        if (library.id == id)
            return library.path;
    }
    return {};
}

QString TessaryLibraries::getName(int id) const
{
    for (const LibraryEntry &library : m_libraries) {
        if (library.id == id)
            return library.name;
    }
    return {};
}

int TessaryLibraries::getId(const QString &name) const
{
    for (const LibraryEntry &library : m_libraries) {
        if (library.name == name)
            return library.id;
    }
    return -1;
}

QUuid TessaryLibraries::getUuid(const QString &name) const
{
    for (const LibraryEntry &library : m_libraries) {
        if (library.name == name)
            return library.uuid;
    }
    return {};
}

bool TessaryLibraries::contains(const QString &name) const
{
    return std::any_of(m_libraries.cbegin(), m_libraries.cend(),
                       [&name](const LibraryEntry &library) { return library.name == name; });
}

namespace {

QString comparableFolderPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString TessaryLibraries::nameOfFolder(const QString &path) const
{
    if (path.isEmpty())
        return {};
    const QString folder = comparableFolderPath(path);
    for (const LibraryEntry &library : m_libraries) {
        if (!library.path.isEmpty() && comparableFolderPath(library.path) == folder)
            return library.name;
    }
    return {};
}

void TessaryLibraries::remove(const QString &name)
{
    const auto found = std::find_if(m_libraries.begin(), m_libraries.end(),
                                    [&name](const LibraryEntry &library) { return library.name == name; });
    if (found != m_libraries.end())
        m_libraries.erase(found);
}

void TessaryLibraries::rename(const QString &oldName, const QString &newName)
{
    for (LibraryEntry &library : m_libraries) {
        if (library.name == oldName) {
            library.name = newName;
            return;
        }
    }
}

QList<LibraryEntry> TessaryLibraries::sortedLibraries() const
{
    QList<LibraryEntry> sorted = m_libraries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LibraryEntry &a, const LibraryEntry &b) { return naturalLessThan(a.name, b.name); });
    return sorted;
}

// Both library programs carry the application name "TessaryLibrary", so both
// open "TessaryLibrary.ini" here.
QString TessaryLibraries::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
            + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

QString TessaryLibraries::libraryIdFilePath(const QString &libraryPath)
{
    // An empty path would put the file under the working directory.
    if (libraryPath.isEmpty())
        return {};
    return libraryDataFolderPath(libraryPath) + QStringLiteral("/id");
}

void TessaryLibraries::addLibrary(const QString &name, const QString &path)
{
    qint32 highestId = 0;
    for (const LibraryEntry &library : m_libraries)
        highestId = std::max(highestId, library.id);

    QUuid uuid = readIdFile(path);
    if (uuid.isNull()) {
        uuid = QUuid::createUuid();
        writeIdFile(path, uuid);
    }
    m_libraries.append({ name, path, highestId + 1, uuid });
}

void TessaryLibraries::load()
{
    QByteArray value;
    {
        const QSettings settings(settingsFilePath(), QSettings::IniFormat);
        if (!settings.contains(librariesKey)) {
            // A file that is no longer an INI file may still hold the list,
            // unreadably: it counts as damaged, not as an empty list.
            if (settings.status() == QSettings::FormatError)
                m_loadedDamaged = true;
            return;
        }
        value = settings.value(librariesKey).toByteArray();
    }
    m_loadedDamaged = false;

    const QMap<QString, LibraryListFormat::LegacyEntry> legacy = LibraryListFormat::decodeLegacy(value);
    if (!legacy.isEmpty()) {
        // The older form knew no UUIDs: each library gets a new one, in its id
        // file as well, and the list is stored again in the current form.
        QList<LibraryEntry> migrated;
        for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
            const QUuid uuid = QUuid::createUuid();
            writeIdFile(it.value().path, uuid);
            migrated.append({ it.key(), it.value().path, it.value().id, uuid });
        }
        m_libraries = migrated;
        save();
        return;
    }

    bool ok = false;
    m_libraries = LibraryListFormat::decode(value, &ok);
    m_loadedDamaged = !ok;
}

bool TessaryLibraries::keepDamagedSettingsCopy()
{
    // The registrations may still be read out of the file by hand: it is
    // kept as it is before a new list goes over it.
    const QString original = settingsFilePath();
    if (!QFileInfo::exists(original))
        return true;
    const QFileInfo info(original);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy;
    for (int n = 0; n < 1000; ++n) {
        copy = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".damaged-") + stamp
                + (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) + QLatin1Char('.') + info.suffix();
        if (!QFileInfo::exists(copy))
            break;
    }
    if (!QFile::copy(original, copy)) {
        QLOG_ERROR().noquote() << "The list of libraries could not be read, and no copy of" << original
                               << "could be kept: the list is not written over";
        return false;
    }
    m_damagedCopyPath = copy;
    QLOG_WARN().noquote() << "The list of libraries could not be read; a copy of the settings file was kept at" << copy;
    return true;
}

bool TessaryLibraries::save()
{
    m_damagedCopyPath.clear();
    if (m_loadedDamaged && !keepDamagedSettingsCopy())
        return false;
    m_loadedDamaged = false;
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(librariesKey, LibraryListFormat::encode(m_libraries));
    // Written now rather than when the object goes, so that a file that could
    // not be written is reported instead of passing for a saved list.
    settings.sync();
    return settings.isWritable() && settings.status() == QSettings::NoError;
}
