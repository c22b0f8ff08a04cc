#include "library/tessarylibraries.h"

#include "library/librarylistformat.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
{
}

TessaryLibraries &TessaryLibraries::operator=(const TessaryLibraries &other)
{
    m_libraries = other.m_libraries;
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
        if (!settings.contains(librariesKey))
            return;
        value = settings.value(librariesKey).toByteArray();
    }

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

    m_libraries = LibraryListFormat::decode(value);
}

bool TessaryLibraries::save()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(librariesKey, LibraryListFormat::encode(m_libraries));
    // Written now rather than when the object goes, so that a file that could
    // not be written is reported instead of passing for a saved list.
    settings.sync();
    return settings.isWritable() && settings.status() == QSettings::NoError;
}
