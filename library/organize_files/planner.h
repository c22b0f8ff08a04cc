#pragma once

#include "organize_files/comicentry.h"
#include "organize_files/override.h"
#include "organize_files/plannedmove.h"
#include "organize_files/request.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <unordered_map>

namespace OrganizeFiles {

// Builds the plan of one dialog's comics: renders each target, resolves the
// case of existing folders and numbers names already in use. Reads folder
// listings, never writes to the disk, never touches the library database.
// Used by one thread only (the plan worker's); its caches need no lock.
//
// Each folder is listed once for the planner's whole life, so files that
// appear on disk later are not seen; the case of each path is resolved once
// per build.
class Planner
{
public:
    Planner(const QList<ComicEntry> &comics, const QString &base, Mode mode);

    void setBase(const QString &base);
    QString base() const { return m_base; }

    // One row per comic, in the order of the comics.
    QList<PlannedMove> build(const QString &pattern, const Overrides &overrides);

    // Lower-cased entry name -> the name as listed, hidden and system
    // entries left out; empty for a folder that does not exist. Cached.
    const QHash<QString, QString> &directoryEntries(const QString &folder);
    // The path with the on-disk case of its existing components below the base.
    QString actualCasePath(const QString &path);

    // How many folders have been listed so far.
    int listedFolders() const { return int(m_directoryCache.size()); }

private:
    const QHash<QString, QString> &listing(const QString &cleanedFolder);
    QString caseOnDisk(const QString &cleanedPath);
    QString relativeToBase(const QString &absolute) const;

    QList<ComicEntry> m_comics;
    QString m_base;
    QString m_lowerBase;
    Mode m_mode;
    // Lower-cased folder -> the lower-cased names of the run's files in it.
    QHash<QString, QSet<QString>> m_sources;
    // Node-based, so that a build can hold on to a listing while it lists
    // other folders.
    std::unordered_map<QString, QHash<QString, QString>> m_directoryCache;
    QHash<QString, QString> m_caseCache;
};

} // namespace OrganizeFiles
