#include "organize_files/planner.h"

#include "organize_files/namingpattern.h"
#include "organize_files/pathcase.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

namespace OrganizeFiles {

namespace {

// A plan row that waits for pass 2: its absolute target and what fell back.
struct Pending
{
    PlannedMove move;
    QString absoluteTarget;
    QStringList missing;
    bool pending = false;
};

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

QString lowered(const QString &text)
{
    return lowerCasePath(text);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

Planner::Planner(const QList<ComicEntry> &comics, const QString &base, Mode mode)
    : m_comics(comics)
    , m_mode(mode)
{
    setBase(base);
    m_sources.reserve(comics.size());
    for (const ComicEntry &entry : comics)
        m_sources.insert(lowered(entry.path));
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
    auto it = m_directoryCache.find(key);
    if (it != m_directoryCache.end())
        return *it;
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
    return *m_directoryCache.insert(key, entries);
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
    QSet<QString> taken;
    QList<Pending> rows;
    rows.reserve(m_comics.size());
    const QString basePrefix = m_base.endsWith(QLatin1Char('/')) ? m_base : m_base + QLatin1Char('/');

    for (const ComicEntry &entry : std::as_const(m_comics)) {
        Pending row;
        row.move.comicId = entry.comicId;
        row.move.sourcePath = entry.path;

        // The comic's folder below the base; empty when it lies in the base
        // itself or outside it.
        const QString parent = parentOf(entry.path);
        const QString folder = parent.startsWith(basePrefix) ? parent.mid(basePrefix.size()) : QString();

        const auto found = overrides.constFind(entry.path);
        const bool hasOverride = found != overrides.constEnd();
        const QString typed = hasOverride ? found->path : QString();
        row.move.edited = !typed.isEmpty();

        if (entry.missing) {
            row.move.status = PlannedMove::FileMissing;
            row.move.targetPath = relativeToBase(entry.path);
            rows.append(row);
            continue;
        }

        QString wanted;
        if (!typed.isEmpty()) {
            wanted = typed;
        } else {
            wanted = renderPath(pattern, entry, &row.missing);
            if (m_mode == RenameMode) {
                wanted = nameOf(wanted);
                if (!folder.isEmpty())
                    wanted = folder + QLatin1Char('/') + wanted;
            }
        }

        if (hasOverride && found->removed) {
            row.move.status = PlannedMove::Removed;
            row.move.targetPath = wanted;
            taken.insert(lowered(entry.path));
            rows.append(row);
            continue;
        }

        // Rendered paths are clean already (no piece sanitises to "." or
        // ".."); typed ones may not be.
        const QString absolute = typed.isEmpty() ? basePrefix + wanted : QDir::cleanPath(basePrefix + wanted);
        const QString target = joined(caseOnDisk(parentOf(absolute)), nameOf(absolute));
        if (target == entry.path) {
            row.move.status = PlannedMove::AlreadyThere;
            row.move.targetPath = relativeToBase(target);
            taken.insert(lowered(target));
            rows.append(row);
            continue;
        }
        row.absoluteTarget = target;
        row.pending = true;
        rows.append(row);
    }

    QList<PlannedMove> plan;
    plan.reserve(rows.size());
    for (Pending &row : rows) {
        if (!row.pending) {
            plan.append(row.move);
            continue;
        }
        const QString folder = parentOf(row.absoluteTarget);
        const QString fileName = nameOf(row.absoluteTarget);
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString baseName = dot < 0 ? fileName : fileName.left(dot);
        const QString suffix = dot < 0 ? QString() : fileName.mid(dot);
        const QHash<QString, QString> &onDisk = listing(folder);

        auto isTaken = [&](const QString &lower) {
            if (taken.contains(lower))
                return true;
            return onDisk.contains(nameOf(lower)) && !m_sources.contains(lower);
        };
        QString candidate = row.absoluteTarget;
        QString lowerCandidate = lowered(candidate);
        for (int n = 1; isTaken(lowerCandidate); ++n) {
            candidate = QDir::cleanPath(joined(folder, baseName + QStringLiteral(" (%1)").arg(n) + suffix));
            lowerCandidate = lowered(candidate);
        }
        taken.insert(lowerCandidate);
        row.move.targetPath = relativeToBase(candidate);

        if (candidate != row.absoluteTarget) {
            row.move.status = PlannedMove::NameInUse;
            row.move.message
                    = QCoreApplication::translate("OrganizeFiles", "Renamed, %1 is already in use").arg(fileName);
        } else if (!row.missing.isEmpty()) {
            row.move.status = PlannedMove::MissingMetadata;
            row.move.message = QCoreApplication::translate("OrganizeFiles", "Missing metadata: %1")
                                       .arg(row.missing.join(QStringLiteral(", ")));
        } else {
            row.move.status = PlannedMove::Move;
        }
        plan.append(row.move);
    }
    return plan;
}

} // namespace OrganizeFiles
