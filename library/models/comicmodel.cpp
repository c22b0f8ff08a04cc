/*
 * Turns a list of comic rows into what a table view, QML scenes and a cover flow can show. A
 * request through data() goes by role to displayData() for column text or to roleData() for scene
 * values, and both pick each field by whether the row is a live comic, a deleted one or a
 * placeholder. Cover lookups share a memo of which files exist, and a count of cover changes
 * alters the URLs. Setters and edits change the stored values first and then emit dataChanged for
 * the rows concerned.
 */
#include "models/comicmodel.h"

#include "models/comicitemaccessors.h"
#include "models/comicmodelformat.h"

#include "db/comicinfo.h"
#include "db/ownedconnection.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>

#include <type_traits>

namespace {

// The same picture that coverUrl() names as a qrc: URL, here in the ":/" form that Qt's file and
// image classes open.
const QString unavailableCoverResource = QStringLiteral(":/images/unavailableCover.png");

// The folder as the start of the paths of its files ("/" stays "/").
QString folderPrefix(const QString &folder)
{
    // QDir drops a trailing slash from the path, so "/lib/covers" and "/lib/covers/" both give
    // "/lib/covers/".
    QString prefix = QDir(folder).path();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix;
}

bool isComicCase(const ComicItem &item)
{
    return item.comicRecord() != nullptr;
}

bool isPlaceholderCase(const ComicItem &item)
{
    return std::holds_alternative<ComicItemCase::PlaceholderInList>(item)
            || std::holds_alternative<ComicItemCase::PlaceholderInFolder>(item);
}

// The item must be a placeholder: for another case std::get throws std::bad_variant_access. The
// callers test isPlaceholderCase() first.
const Placeholder &placeholderOf(const ComicItem &item)
{
    if (const auto *inList = std::get_if<ComicItemCase::PlaceholderInList>(&item))
        return inList->placeholder;
    return std::get<ComicItemCase::PlaceholderInFolder>(item).placeholder;
}

// Null for a live comic or a placeholder as well as for a deleted comic whose entry recorded no
// file. The pointer lasts as long as the item.
const ListEntry::LastKnownFile *lastKnownFileOf(const ComicItem &item)
{
    if (const auto *deleted = std::get_if<ComicItemCase::DeletedComicInList>(&item))
        return deleted->entry.lastKnown ? &*deleted->entry.lastKnown : nullptr;
    return nullptr;
}

QString kindName(const ComicItem &item)
{
    // The numbers are the positions of the cases in the ComicItem variant, so a change of their
    // order there has to be followed here. The names reach the scenes through KindRole.
    switch (item.index()) {
    case 0:
        return QStringLiteral("Comic");
    case 1:
        return QStringLiteral("ComicInList");
    case 2:
        return QStringLiteral("DeletedComicInList");
    case 3:
        return QStringLiteral("PlaceholderInList");
    default:
        return QStringLiteral("PlaceholderInFolder");
    }
}

QVariant fileSizeText(const ComicInfo *info)
{
    if (!info)
        return {};
    // The size is worked out from the hash, not read from the disk, so a deleted comic still has
    // one.
    return formatFileSize(fileSizeOfHash(info->hash));
}

// A placeholder's cover file, or nothing when it has no key or its key would
// name a file outside the placeholder covers (keys come from databases that
// imports and other programs wrote).
QString placeholderCoverFile(const QString &libraryDataFolder, const Placeholder &placeholder)
{
    if (!placeholder.coverKey || !isSafeCoverName(*placeholder.coverKey))
        return {};
    return placeholderCoverPath(libraryDataFolder, *placeholder.coverKey);
}

} // namespace

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initComicModelResources()
{
    Q_INIT_RESOURCE(comic_model_images);
}

ComicModel::ComicModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // The pictures live in this static library, which the linker would
    // otherwise leave out of the program.
    static const bool resourcesReady = (initComicModelResources(), true);
    // The comma expression gives the void call a value to initialise the static with, so the
    // registration runs once however many models are made.
    Q_UNUSED(resourcesReady);
    // Files come and go between resets; a reset starts the memo afresh.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_coverExistsCache.clear(); });
}

ComicModel::~ComicModel() = default;

QModelIndex ComicModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() asks rowCount() and columnCount(), so a valid parent, an empty model or a
    // position past the end gives an invalid index.
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column);
}

QModelIndex ComicModel::parent(const QModelIndex &) const
{
    return {};
}

int ComicModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || parent.column() > 0)
        return 0;
    return int(m_items.size());
}

int ComicModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_items.isEmpty() ? 0 : columnTotal;
}

QVariant ComicModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset may lie past the new end, so the row is checked before the
    // item is read.
    if (!index.isValid() || index.row() >= m_items.size() || role == Qt::DecorationRole)
        return {};
    const ComicItem &item = m_items.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Number:
        case NumPages:
        case CurrentPage:
        case Size:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role == Qt::DisplayRole)
        return displayData(item, index.column());
    // Relies on the roles being numbered without a gap from NumberRole to ListIdRole; a role added
    // after ListIdRole gets no value until this bound moves with it.
    if (role >= NumberRole && role <= ListIdRole)
        return roleData(item, role);
    return {};
}

QVariant ComicModel::displayData(const ComicItem &item, int column) const
{
    const DescriptiveComicMetadata &metadata = item.metadata();
    const ComicDB *comic = item.comicRecord();
    const ComicInfo *info = comicItemInfoOf(item);
    const ListEntry::LastKnownFile *lastKnown = lastKnownFileOf(item);
    const bool placeholder = isPlaceholderCase(item);
    const QString dash = QStringLiteral("-");

    switch (column) {
    case Number:
        return metadata.number;
    case Title:
        return metadata.title;
    case FileName:
        if (comic)
            return comic->name;
        if (lastKnown)
            return lastKnown->name;
        // A dash marks a placeholder, which has no file; a deleted comic whose file name was not
        // recorded gets an empty cell instead.
        return placeholder ? QVariant(dash) : QVariant();
    case NumPages:
        return info ? info->numPages : QVariant(dash);
    case Id:
        return comic ? QVariant(comic->id) : QVariant();
    case Parent:
        return comic ? QVariant(comic->parentId) : QVariant();
    case Path:
        if (comic)
            return comic->path;
        return lastKnown ? QVariant(lastKnown->path) : QVariant();
    case Hash:
        return info ? QVariant(info->hash) : QVariant();
    case ReadColumn:
        if (!info)
            return {};
        return Tessary::comicReadStatus(*info) == Tessary::Read ? tr("yes") : tr("no");
    case CurrentPage:
        // The stored page counts once the comic has been opened: with currentPage 1 and
        // hasBeenOpened false the cell shows "-", not 1.
        return info && info->hasBeenOpened ? QVariant(info->currentPage) : QVariant(dash);
    case HasBeenOpened:
        return info ? QVariant(info->hasBeenOpened) : QVariant();
    case PublicationDate:
        return formatPublicationDate(metadata.date);
    case Added:
        return info ? info->added : QVariant();
    case Type:
        return info ? info->type : QVariant();
    case LastTimeOpened:
        return info ? info->lastTimeOpened : QVariant();
    case Series:
        return metadata.series;
    case Volume:
        return metadata.volume;
    case StoryArc:
        return metadata.storyArc;
    case Size:
        return info ? fileSizeText(info) : QVariant(dash);
    default:
        return {};
    }
}

QVariant ComicModel::roleData(const ComicItem &item, int role) const
{
    const DescriptiveComicMetadata &metadata = item.metadata();
    const ComicDB *comic = item.comicRecord();
    const ComicInfo *info = comicItemInfoOf(item);
    const ListEntry *entry = listEntryOf(item);

    switch (role) {
    case NumberRole:
        return metadata.number;
    case TitleRole:
        return dashIfEmpty(ComicInfo::getTitleOrFileName(metadata, item.fileName()));
    case FileNameRole:
        return comic ? QVariant(comic->name) : QVariant();
    case NumPagesRole:
        return info ? info->numPages : QVariant();
    case IdRole:
        return comic ? QVariant(comic->id) : QVariant();
    case HashRole:
        return info ? QVariant(info->hash) : QVariant();
    case ReadColumnRole:
        // The stored flag itself, while the table column goes through comicReadStatus(). A
        // placeholder gives false rather than an empty value, so a scene gets a bool for each row.
        return info ? info->read : false;
    case CurrentPageRole:
        return info ? QVariant(info->currentPage) : QVariant();
    case RatingRole:
        return info ? QVariant(info->rating) : QVariant();
    case HasBeenOpenedRole:
        return info ? QVariant(info->hasBeenOpened) : QVariant();
    case CoverPathRole:
        return coverUrl(item);
    case PublicationDateRole:
        return formatPublicationDate(metadata.date);
    case ReadableTitleRole:
        return dashIfEmpty(ComicInfo::getTitleIncludingNumber(metadata, item.fileName()));
    case AddedRole:
        return info ? info->added : QVariant();
    case TypeRole:
        return info ? info->type : QVariant();
    case ShowRecentRole:
        return m_showRecent;
    case RecentRangeRole:
        // The range goes out in seconds: 1 day gives 86400, 7 days give 604800.
        return m_recentDays * 86400;
    case SizeRole:
        return fileSizeText(info);
    case SeriesRole:
        return metadata.series;
    case VolumeRole:
        return metadata.volume;
    case StoryArcRole:
        return metadata.storyArc;
    case KindRole:
        return kindName(item);
    case AvailableRole:
        return isComicCase(item);
    case LastKnownNameRole:
        if (const ListEntry::LastKnownFile *lastKnown = lastKnownFileOf(item))
            return lastKnown->name;
        return {};
    case ListItemIdRole:
        return entry ? QVariant(entry->id.id) : QVariant();
    case ListIdRole:
        return entry ? QVariant(entry->listId) : QVariant();
    default: // "parent_id" and "path" are nothing to the scenes
        return {};
    }
}

// Picks the cover by row case. A placeholder or deleted comic gets its own cover just when the
// file exists, otherwise the unavailable picture; a live comic gets its path without a look at the
// disk.
QUrl ComicModel::coverUrl(const ComicItem &item) const
{
    static const QUrl unavailable(QStringLiteral("qrc:/images/unavailableCover.png"));
    if (isPlaceholderCase(item)) {
        const QString path = placeholderCoverFile(m_databasePath, placeholderOf(item));
        if (!path.isEmpty() && isCoverFileAvailable(path))
            return QUrl::fromLocalFile(path);
        return unavailable;
    }
    // Not null here: placeholders have returned above, and the remaining cases carry information.
    const ComicInfo *info = comicItemInfoOf(item);
    // The hash becomes part of a file name, so one that fails the name check is not turned into a
    // path.
    if (!isSafeCoverName(info->hash))
        return unavailable;
    const QString path = coverPathForComicHash(m_databasePath, info->hash);
    if (!isComicCase(item) && !isCoverFileAvailable(path))
        return unavailable;
    QUrl url = QUrl::fromLocalFile(path);
    // QML caches images by URL, so a replaced cover under the same file name would go on showing
    // the old picture. The first change adds "?revision=1", the next "?revision=2"; a count of 0
    // leaves the URL plain.
    if (const int revision = m_coverRevisions.value(info->id))
        url.setQuery(QStringLiteral("revision=%1").arg(revision));
    return url;
}

QVariant ComicModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case Number:
            return QStringLiteral("#");
        case Title:
            return tr("Title");
        case FileName:
            return tr("File Name");
        case NumPages:
            return tr("Pages");
        case ReadColumn:
            return tr("Read");
        case CurrentPage:
            return tr("Current Page");
        case Rating:
            return tr("Rating");
        case PublicationDate:
            return tr("Publication Date");
        case Series:
            return tr("Series");
        case Volume:
            return tr("Volume");
        case StoryArc:
            return tr("Story Arc");
        case Size:
            return tr("Size");
        default:
            return {};
        }
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        // The same four columns that data() aligns right, so that headers stand over their values;
        // change both together.
        const bool right = section == Number || section == NumPages || section == CurrentPage || section == Size;
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (orientation == Qt::Vertical && role == Qt::DecorationRole) {
        // The section is a row number here, and the header may ask for one that is no longer
        // there.
        if (section < 0 || section >= m_items.size())
            return {};
        const QString iconPath = comicFileIconPath(m_items.at(section).fileName());
        if (iconPath.isEmpty())
            return {};
        // One QIcon is kept per icon path and shared by the rows using it. The paths do not depend
        // on the source shown, so this cache outlives resets.
        auto icon = m_fileIcons.constFind(iconPath);
        if (icon == m_fileIcons.constEnd())
            icon = m_fileIcons.insert(iconPath, QIcon(iconPath));
        return *icon;
    }
    return {};
}

Qt::ItemFlags ComicModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The rating cell of a comic or deleted comic can be edited but not dragged; the other cells,
    // and the rating of a placeholder, can be dragged but not edited.
    if (index.column() == Rating && !isPlaceholderCase(m_items.at(index.row())))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ComicModel::roleNames() const
{
    // QML looks the values up by these strings, so a renamed one breaks the scenes without a
    // compile error. The map replaces the base class's names instead of adding to them.
    return {
        { NumberRole, "number" },
        { TitleRole, "title" },
        { FileNameRole, "file_name" },
        { NumPagesRole, "num_pages" },
        { IdRole, "id" },
        { ParentIdRole, "parent_id" },
        { PathRole, "path" },
        { HashRole, "hash" },
        { ReadColumnRole, "read_column" },
        { CurrentPageRole, "current_page" },
        { RatingRole, "rating" },
        { HasBeenOpenedRole, "has_been_opened" },
        { CoverPathRole, "cover_path" },
        { PublicationDateRole, "date" },
        { ReadableTitleRole, "readable_title" },
        { AddedRole, "added_date" },
        { TypeRole, "type" },
        { ShowRecentRole, "show_recent" },
        { RecentRangeRole, "recent_range" },
        { SizeRole, "size" },
        { SeriesRole, "series" },
        { VolumeRole, "volume" },
        { StoryArcRole, "story_arc" },
        { KindRole, "kind" },
        { AvailableRole, "available" },
        { LastKnownNameRole, "last_known_name" },
        { ListItemIdRole, "list_item_id" },
        { ListIdRole, "list_id" },
    };
}

QUrl ComicModel::getCoverUrlPathForComicHash(const QString &hash) const
{
    return QUrl::fromLocalFile(coverPathForComicHash(m_databasePath, hash));
}

// Builds one path per row, in row order, so that entry i here belongs to entry i of
// getGrayscaleFlags() and getReadList(). Each pass through the loop must therefore append exactly
// once, even when no cover can be named.
QStringList ComicModel::getCoverPaths(const QString &libraryPath) const
{
    QStringList paths;
    paths.reserve(m_items.size());
    // A folder of ten thousand comics makes as many paths on every open:
    // each is one allocation under a prefix made once (the names are checked
    // to hold no separator, so joining them needs none of QDir's care).
    const QString placeholderCovers = folderPrefix(placeholderCoversFolderPath(libraryDataFolderPath(libraryPath)));
    const QString comicCovers = folderPrefix(libraryCoversFolderPath(libraryPath));
    const QLatin1String jpg(".jpg");
    for (const ComicItem &item : m_items) {
        // Stays empty when the key or hash is missing or fails the name check; otherwise a hash
        // "abc" gives the covers folder followed by "abc.jpg".
        QString path;
        if (isPlaceholderCase(item)) {
            const Placeholder &placeholder = placeholderOf(item);
            if (placeholder.coverKey && isSafeCoverName(*placeholder.coverKey))
                path = placeholderCovers % *placeholder.coverKey % jpg;
        } else if (const QString &hash = comicItemInfoOf(item)->hash; isSafeCoverName(hash)) {
            path = comicCovers % hash % jpg;
        }
        // A live comic keeps its path whether or not the file exists, which spares a disk lookup
        // per row in large folders.
        if (isComicCase(item)) {
            paths.append(path);
            continue;
        }
        paths.append(path.isEmpty() || !isCoverFileAvailable(path) ? unavailableCoverResource : path);
    }
    return paths;
}

QList<bool> ComicModel::getGrayscaleFlags() const
{
    QList<bool> flags;
    flags.reserve(m_items.size());
    for (const ComicItem &item : m_items)
        flags.append(!isComicCase(item));
    return flags;
}

QList<Tessary::TessaryComicReadStatus> ComicModel::getReadList() const
{
    QList<Tessary::TessaryComicReadStatus> list;
    list.reserve(m_items.size());
    for (const ComicItem &item : m_items) {
        const ComicInfo *info = comicItemInfoOf(item);
        // Placeholders have no reading state and count as unread, which keeps the list as long as
        // the rows.
        list.append(info ? Tessary::comicReadStatus(*info) : Tessary::Unread);
    }
    return list;
}

// Remembers a missing file as well as a found one, so a cover written later goes unnoticed until
// the memo is cleared. The memo is mutable because const lookups fill it.
bool ComicModel::isCoverFileAvailable(const QString &path) const
{
    auto known = m_coverExistsCache.constFind(path);
    if (known == m_coverExistsCache.constEnd())
        known = m_coverExistsCache.insert(path, QFileInfo::exists(path));
    return *known;
}

void ComicModel::setShowRecent(bool showRecent)
{
    if (showRecent == m_showRecent)
        return;
    // Set before the signal, since a view may read the role back while the signal is being
    // delivered.
    m_showRecent = showRecent;
    // An empty model has no index to name.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { ShowRecentRole });
}

void ComicModel::setRecentRange(qint64 days)
{
    if (days == m_recentDays)
        return;
    m_recentDays = days;
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { RecentRangeRole });
}

void ComicModel::notifyCoverChange(const QList<ComicInfoId> &comicInfoIds)
{
    // Cleared before any signal goes out: the views ask for their covers again at once and would
    // otherwise get remembered answers.
    m_coverExistsCache.clear();
    QSet<quint64> ids;
    for (const ComicInfoId id : comicInfoIds) {
        // Counted for ids that are not shown too, because the counts survive resets and the comic
        // may appear in a later source. A new id starts from 0.
        ++m_coverRevisions[id.value];
        ids.insert(id.value);
    }
    // The edit does nothing: the call is used to find the rows with these ids and announce their
    // cover role. As ids is a set, an id given twice is announced once though its count rose by 2.
    if (!m_items.isEmpty())
        updateComicInfos(ids, [](ComicInfo &) {}, 0, columnTotal - 1, { CoverPathRole });
}

void ComicModel::updateComicInfos(const QSet<quint64> &comicInfoIds, const std::function<void(ComicInfo &)> &edit,
                                  int firstColumn, int lastColumn, const QList<int> &roles)
{
    if (comicInfoIds.isEmpty())
        return;
    QList<int> rows;
    // The whole list is walked because one comic information may stand in several rows, as when a
    // reading list holds a comic twice. Going upwards leaves rows ascending, as
    // emitDataChangedForRows() needs.
    for (int row = 0; row < m_items.size(); ++row) {
        ComicInfo *info = mutableInfoOf(row);
        if (info && comicInfoIds.contains(info->id)) {
            edit(*info);
            rows.append(row);
        }
    }
    // Signals start after the last edit, so a slot reading other rows finds them updated already.
    emitDataChangedForRows(rows, firstColumn, lastColumn, roles);
}

void ComicModel::emitDataChangedForRows(const QList<int> &rows, int firstColumn, int lastColumn,
                                        const QList<int> &roles)
{
    qsizetype start = 0;
    while (start < rows.size()) {
        qsizetype end = start;
        // Extends the run while the next row follows directly. Rows 2, 3, 4, 7 give two signals, 2
        // to 4 and 7 to 7. Unsorted rows would still be announced, but in more pieces.
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        emit dataChanged(index(rows.at(start), firstColumn), index(rows.at(end), lastColumn), roles);
        // Continues after the run just announced; an empty list never enters the loop and emits
        // nothing.
        start = end + 1;
    }
}
