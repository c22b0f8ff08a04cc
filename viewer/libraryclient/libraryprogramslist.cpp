#include "libraryclient/libraryprogramslist.h"

#include "library/librarylistformat.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

namespace Tessary {

namespace {

// The name both library programs run under, which names their folder.
const QString libraryProgramsName = QStringLiteral("TessaryLibrary");

} // namespace

QString libraryProgramsSettingsFilePath()
{
    // Their application's local data folder: the generic data folder, the
    // organisation, the application, as Qt builds it for every program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
            + QCoreApplication::organizationName() + QLatin1Char('/') + libraryProgramsName + QLatin1Char('/')
            + libraryProgramsName + QStringLiteral(".ini");
}

QList<LibraryLocation> readLibraryProgramsList()
{
    const QSettings settings(libraryProgramsSettingsFilePath(), QSettings::IniFormat);
    const QByteArray value = settings.value(QStringLiteral("LIBRARIES")).toByteArray();
    QList<LibraryLocation> libraries;
    const QMap<QString, LibraryListFormat::LegacyEntry> legacy = LibraryListFormat::decodeLegacy(value);
    if (!legacy.isEmpty()) {
        for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
            libraries.append({ it->id, it.key(), it->path, QUuid() });
        return libraries;
    }
    for (const LibraryEntry &library : LibraryListFormat::decode(value))
        libraries.append({ library.id, library.name, library.path, library.uuid });
    return libraries;
}

void installLibraryProgramsList()
{
    DBHelper::setLibraryListSource(&readLibraryProgramsList);
}

} // namespace Tessary
