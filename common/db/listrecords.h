#pragma once

#include "db/listitemid.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>

// One row each of the list tables of a library, as the program selects them
// (column lists and readers in db/dbrowreaders.h). Plain values.

// A saved search: a row of `smart_list`.
struct SmartList
{
    quint64 id = 0;
    QString name;
    QString query; // search-language text
    int ordering = 0;
    std::optional<quint64> folderId; // its smart-list folder; none at the top level

    bool operator==(const SmartList &) const = default;
};

// A row of `reading_list`.
struct ReadingList
{
    quint64 id = 0;
    std::optional<quint64> parentId; // the list holding this child list; none at the top level
    int ordering = 0;
    QString name;
    bool finished = false;
    bool completed = true;
    std::optional<quint64> folderId; // its reading-list folder

    bool operator==(const ReadingList &) const = default;
};

// A row of `default_reading_list`: the special lists stored in the library
// (Favorites is id 1).
struct DefaultReadingList
{
    quint64 id = 0;
    QString name;
};

// A row of `label`.
struct Label
{
    quint64 id = 0;
    QString name;
    QString color; // the label's colour word
    int ordering = 0;

    bool operator==(const Label &) const = default;
};

enum class ListFolderKind : int {
    ReadingList = 0, // table "reading_list_folder"
    SmartList = 1, // table "smart_list_folder"
};

// The identity of a list folder across both folder tables.
struct ListFolderId
{
    ListFolderKind kind = ListFolderKind::ReadingList;
    quint64 id = 0;

    bool operator==(const ListFolderId &) const = default;
};

inline size_t qHash(const ListFolderId &folder, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(folder.kind), folder.id);
}

// The table that holds folders of this kind.
inline QString listFolderTableName(ListFolderKind kind)
{
    return kind == ListFolderKind::SmartList ? QStringLiteral("smart_list_folder")
                                             : QStringLiteral("reading_list_folder");
}

// A row of "reading_list_folder" or "smart_list_folder".
struct ListFolder
{
    ListFolderId id;
    std::optional<quint64> parentId; // none at the top level
    QString name;
    int ordering = 0;

    bool operator==(const ListFolder &) const = default;
};

// A row of `reading_list_entry` or `label_entry`, without the columns naming
// its comic or placeholder (the entry queries join those themselves).
struct ListEntry
{
    struct LastKnownFile
    {
        QString name;
        QString path;
        bool operator==(const LastKnownFile &) const = default;
    };
    struct Source
    {
        QString source;
        QString format;
        bool operator==(const Source &) const = default;
    };

    ListItemId id;
    quint64 listId = 0; // the reading list or label owning the entry
    int ordering = 0;
    // The file name and path the comic had when its file left the library.
    std::optional<LastKnownFile> lastKnown;
    // Where an entry of an imported reading list came from; reading lists only.
    std::optional<Source> source;

    bool operator==(const ListEntry &) const = default;
};

Q_DECLARE_METATYPE(SmartList)
Q_DECLARE_METATYPE(ReadingList)
Q_DECLARE_METATYPE(Label)
Q_DECLARE_METATYPE(ListFolderId)
Q_DECLARE_METATYPE(ListFolder)
Q_DECLARE_METATYPE(ListEntry)
