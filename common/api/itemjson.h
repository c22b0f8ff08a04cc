#pragma once

#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/comicitem.h"
#include "db/folder.h"
#include "db/listrecords.h"
#include "db/placeholder.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// The JSON objects with which both API versions describe library content.
// Reading apps parse them, so key names, JSON types and which keys are
// present are fixed: ids are decimal strings, "library_uuid" appears only for
// a non-null UUID, and a field that is unset leaves its key out (never null).
// Pure functions: no database, no disk.

QJsonObject folderToJson(int libraryId, const QUuid &libraryUuid, const Folder &folder);
QJsonObject comicToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic);
// The comic object with "series" and "volume" when set.
QJsonObject comicWithSeriesToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic);
// The comic object with every metadata field that is set and the picture
// and state settings.
QJsonObject fullComicToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic);
QJsonObject readingListToJson(int libraryId, const QUuid &libraryUuid, const ReadingList &list);
// With "folder_id" when the list lies in a list folder and "first_comic_hash"
// when the caller found one.
QJsonObject readingListSectionToJson(int libraryId, const QUuid &libraryUuid, const ReadingList &list,
                                     const QString &firstComicHash);
QJsonObject labelToJson(int libraryId, const QUuid &libraryUuid, const Label &label);
// A list entry whose comic file has left the library.
QJsonObject deletedComicToJson(int libraryId, const QUuid &libraryUuid, const ComicInfo &info);
QJsonObject placeholderToJson(int libraryId, const QUuid &libraryUuid, const Placeholder &placeholder);
QJsonObject comicItemToJson(int libraryId, const QUuid &libraryUuid, const ComicItem &item);
QJsonObject listFolderToJson(int libraryId, const QUuid &libraryUuid, const ListFolder &folder);
QJsonObject smartListToJson(int libraryId, const QUuid &libraryUuid, const SmartList &smartList);

// "type", "id", "library_id" and, when not null, "library_uuid".
QJsonObject listBaseToJson(const QString &type, quint64 id, int libraryId, const QUuid &libraryUuid);
// "entry_id", and "reading_list_id" for an entry of a reading list.
void addListEntryFields(QJsonObject &object, const ListEntry &entry);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case.
QString uuidText(const QUuid &uuid);
