#include "organize_files/planner.h"

#include "organize_files/namingpattern.h"
#include "organize_files/pathcase.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <deque>
#include <initializer_list>
#include <vector>

namespace OrganizeFiles {

namespace {

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString lowered(QStringView text)
{
    return lowerCasePath(text);
}

// The texts one after the other, in one allocation.
QString concatenated(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString text;
    text.reserve(size);
    for (const QStringView part : parts)
        text.append(part);
    return text;
}

QString joined(const QString &folder, QStringView name)
{
    return folder.endsWith(QLatin1Char('/')) ? concatenated({ folder, name }) : concatenated({ folder, u"/", name });
}

// Whether `path` is joined(folder, name), without building it.
bool isJoined(const QString &path, const QString &folder, QStringView name)
{
    const qsizetype separator = folder.endsWith(QLatin1Char('/')) ? 0 : 1;
    return path.size() == folder.size() + separator + name.size() && path.startsWith(folder)
            && (separator == 0 || path.at(folder.size()) == QLatin1Char('/'))
            && QStringView(path).sliced(folder.size() + separator) == name;
}

// The names a build has given out in one folder (lower-cased, as the
// checks compare them), and the run's own files there.
struct TakenNames
{
    QSet<QString> names;
    const QSet<QString> *sources = nullptr;
};

// A folder comics are planned into, resolved once per build: a rebuild
// sends thousands of comics into a few hundred folders, and each folder's
// case, listing and row prefix are the same for all of them.
struct TargetFolder
{
    QString wanted; // as rendered, relative to the base: the key it is found by
    QString cased; // absolute, in the case of the existing folders on disk
    bool insideBase = true;
    QString rowPrefix; // what a plan row puts before the name, inside the base
    bool rowsAsWanted = false; // rowPrefix is `wanted` and "/" (or both empty)
    TakenNames *taken = nullptr;
    const QHash<QString, QString> *onDisk = nullptr; // listed when a row first asks
};

struct ViewHash
{
    std::size_t operator()(QStringView view) const { return qHash(view); }
};

// A plan row that waits for pass 2: its folder and the wanted name.
struct Pending
{
    PlannedMove move;
    TargetFolder *folder = nullptr; // none: the row was settled in pass 1
    QString wanted;
    qsizetype nameStart = 0; // of the name in `wanted`
    QStringList missing;

    QStringView name() const { return QStringView(wanted).sliced(nameStart); }
};

} // namespace

Planner::Planner(const QList<ComicEntry> &comics, const QString &base, Mode mode)
    : m_comics(comics)
    , m_mode(mode)
{
    setBase(base);
    for (const ComicEntry &entry : comics)
        m_sources[lowered(parentOf(entry.path))].insert(lowered(nameOf(entry.path)));
}

void Planner::setBase(const QString &base)
{
    m_base = QDir::cleanPath(base);
    m_lowerBase = lowered(m_base);
}

QString Planner::relativeToBase(const QString &absolute) const
{
    const QString prefix = m_base.endsWith(QLatin1Char('/')) ? m_base : m_base + QLatin1Char('/');
    if (absolute.startsWith(prefix))
        return absolute.mid(prefix.size());
    return QDir(m_base).relativeFilePath(absolute);
}

const QHash<QString, QString> &Planner::directoryEntries(const QString &folder)
{
    return listing(QDir::cleanPath(folder));
}

const QHash<QString, QString> &Planner::listing(const QString &folder)
{
    const QString key = lowered(folder);
    const auto it = m_directoryCache.find(key);
    if (it != m_directoryCache.end())
        return it->second;
    QHash<QString, QString> entries;
    // A folder below the base that its parent's listing does not hold does
    // not exist: it lists as empty without asking the disk.
    const QString lowerPrefix = m_lowerBase.endsWith(QLatin1Char('/')) ? m_lowerBase : m_lowerBase + QLatin1Char('/');
    const bool knownMissing = key.startsWith(lowerPrefix) && !listing(parentOf(folder)).contains(nameOf(key));
    if (!knownMissing) {
        // Without QDir::Hidden and QDir::System: dot files and system
        // entries do not take names from the run.
        QDirIterator entriesOnDisk(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (entriesOnDisk.hasNext()) {
            entriesOnDisk.next();
            const QString name = entriesOnDisk.fileName();
            entries.insert(lowered(name), name);
        }
    }
    return m_directoryCache.emplace(key, std::move(entries)).first->second;
}

QString Planner::actualCasePath(const QString &path)
{
    return caseOnDisk(QDir::cleanPath(path));
}

QString Planner::caseOnDisk(const QString &cleaned)
{
    const QString lower = lowered(cleaned);
    const auto cached = m_caseCache.constFind(lower);
    if (cached != m_caseCache.constEnd())
        return *cached;
    QString result;
    const QString lowerPrefix = m_lowerBase.endsWith(QLatin1Char('/')) ? m_lowerBase : m_lowerBase + QLatin1Char('/');
    if (lower == m_lowerBase || !lower.startsWith(lowerPrefix)) {
        result = cleaned;
    } else {
        // The parent is resolved first, so its listing is asked for in the
        // case the folder has on disk.
        const QString parent = caseOnDisk(parentOf(cleaned));
        const QString name = nameOf(cleaned);
        result = joined(parent, listing(parent).value(lowered(name), name));
    }
    m_caseCache.insert(lower, result);
    return result;
}

QList<PlannedMove> Planner::build(const QString &pattern, const Overrides &overrides)
{
    m_caseCache.clear();
    const QString basePrefix = m_base.endsWith(QLatin1Char('/')) ? m_base : m_base + QLatin1Char('/');

    // Folders that differ only in case share what is taken in them.
    std::deque<TakenNames> takenStore;
    QHash<QString, TakenNames *> takenByFolder;
    const auto takenIn = [&](const QString &lowerFolder) -> TakenNames & {
        TakenNames *&taken = takenByFolder[lowerFolder];
        if (!taken) {
            taken = &takenStore.emplace_back();
            const auto sources = m_sources.constFind(lowerFolder);
            taken->sources = sources == m_sources.constEnd() ? nullptr : &sources.value();
        }
        return *taken;
    };
    std::deque<TargetFolder> folderStore;
    std::unordered_map<QStringView, TargetFolder *, ViewHash> folders; // keys view TargetFolder::wanted
    const auto newFolder = [&](const QString &absoluteFolder) -> TargetFolder & {
        TargetFolder &folder = folderStore.emplace_back();
        folder.cased = caseOnDisk(absoluteFolder);
        folder.taken = &takenIn(lowered(folder.cased));
        return folder;
    };
    // A folder below the base (or the base itself), as a rendered path
    // names it.
    const auto folderInBase = [&](QStringView relative) -> TargetFolder & {
        const auto found = folders.find(relative);
        if (found != folders.end())
            return *found->second;
        TargetFolder &folder = newFolder(relative.isEmpty() ? m_base : concatenated({ basePrefix, relative }));
        folder.wanted = relative.toString();
        folder.rowPrefix
                = folder.cased == m_base ? QString() : folder.cased.sliced(basePrefix.size()) + QLatin1Char('/');
        folder.rowsAsWanted = folder.rowPrefix.isEmpty() ? relative.isEmpty()
                                                         : QStringView(folder.rowPrefix).chopped(1) == relative;
        folders.emplace(QStringView(folder.wanted), &folder);
        return folder;
    };

    std::vector<Pending> rows;
    rows.reserve(m_comics.size());
    for (const ComicEntry &entry : std::as_const(m_comics)) {
        Pending &row = rows.emplace_back();
        row.move.comicId = entry.comicId;
        row.move.sourcePath = entry.path;

        const auto found = overrides.constFind(entry.path);
        const bool hasOverride = found != overrides.constEnd();
        const QString typed = hasOverride ? found->path : QString();
        row.move.edited = !typed.isEmpty();

        if (entry.missing) {
            row.move.status = PlannedMove::FileMissing;
            row.move.targetPath = relativeToBase(entry.path);
            continue;
        }

        QString wanted;
        if (!typed.isEmpty()) {
            wanted = typed;
        } else {
            wanted = renderPath(pattern, entry, &row.missing);
            if (m_mode == RenameMode) {
                // The comic's folder below the base; none when it lies in
                // the base itself or outside it.
                const QString parent = parentOf(entry.path);
                const QStringView folder
                        = parent.startsWith(basePrefix) ? QStringView(parent).sliced(basePrefix.size()) : QStringView();
                wanted = nameOf(wanted);
                if (!folder.isEmpty())
                    wanted = concatenated({ folder, u"/", wanted });
            }
        }

        if (hasOverride && found->removed) {
            row.move.status = PlannedMove::Removed;
            row.move.targetPath = wanted;
            takenIn(lowered(parentOf(entry.path))).names.insert(lowered(nameOf(entry.path)));
            continue;
        }

        // Rendered paths are clean already (no piece sanitises to "." or
        // ".."); typed ones may not be, and may leave the base.
        if (!typed.isEmpty()) {
            const QString absolute = QDir::cleanPath(basePrefix + wanted);
            wanted = absolute.startsWith(basePrefix) ? absolute.sliced(basePrefix.size()) : absolute;
            if (!absolute.startsWith(basePrefix)) {
                row.folder = &newFolder(parentOf(absolute));
                row.folder->insideBase = false;
            }
        }
        const qsizetype slash = wanted.lastIndexOf(QLatin1Char('/'));
        if (!row.folder)
            row.folder = &folderInBase(slash < 0 ? QStringView() : QStringView(wanted).first(slash));
        row.wanted = std::move(wanted);
        row.nameStart = slash + 1;

        const TargetFolder &folder = *row.folder;
        if (isJoined(entry.path, folder.cased, row.name())) {
            row.move.status = PlannedMove::AlreadyThere;
            row.move.targetPath = folder.insideBase ? concatenated({ folder.rowPrefix, row.name() })
                                                    : relativeToBase(joined(folder.cased, row.name()));
            folder.taken->names.insert(lowered(row.name()));
            row.folder = nullptr;
        }
    }

    QList<PlannedMove> plan;
    plan.reserve(qsizetype(rows.size()));
    for (Pending &row : rows) {
        if (!row.folder) {
            plan.append(std::move(row.move));
            continue;
        }
        TargetFolder &folder = *row.folder;
        if (!folder.onDisk)
            folder.onDisk = &listing(folder.cased);
        const QStringView fileName = row.name();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QStringView baseName = dot < 0 ? fileName : fileName.first(dot);
        const QStringView suffix = dot < 0 ? QStringView() : fileName.sliced(dot);

        const TakenNames &taken = *folder.taken;
        const auto isTaken = [&](const QString &lower) {
            if (taken.names.contains(lower))
                return true;
            return folder.onDisk->contains(lower) && !(taken.sources && taken.sources->contains(lower));
        };
        // Most names are free: the numbered name is built only when not.
        QString numbered;
        QString lowerCandidate = lowered(fileName);
        for (int n = 1; isTaken(lowerCandidate); ++n) {
            numbered = concatenated({ baseName, QStringLiteral(" (%1)").arg(n), suffix });
            lowerCandidate = lowered(numbered);
        }
        folder.taken->names.insert(lowerCandidate);
        const QStringView candidate = numbered.isNull() ? fileName : QStringView(numbered);
        if (numbered.isNull() && folder.rowsAsWanted)
            row.move.targetPath = row.wanted; // most rows: no copy
        else if (folder.insideBase)
            row.move.targetPath = concatenated({ folder.rowPrefix, candidate });
        else
            row.move.targetPath = relativeToBase(joined(folder.cased, candidate));

        if (!numbered.isNull()) {
            row.move.status = PlannedMove::NameInUse;
            row.move.message = QCoreApplication::translate("OrganizeFiles", "Renamed, %1 is already in use")
                                       .arg(fileName.toString());
        } else if (!row.missing.isEmpty()) {
            row.move.status = PlannedMove::MissingMetadata;
            row.move.message = QCoreApplication::translate("OrganizeFiles", "Missing metadata: %1")
                                       .arg(row.missing.join(QStringLiteral(", ")));
        } else {
            row.move.status = PlannedMove::Move;
        }
        plan.append(std::move(row.move));
    }
    return plan;
}

} // namespace OrganizeFiles
