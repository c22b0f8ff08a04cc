#pragma once

#include "db/comicinfo.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

// A comic file of a library with its metadata and reading state. Copied by
// value across threads, queued signals, QVariant and the local socket.
struct ComicDB
{
    quint64 id = 0; // comic row
    quint64 parentId = 0; // folder that holds the file
    quint64 comicInfoId = 0; // from the comic row; not carried by the stream format
    QString name; // file name
    QString path; // path inside the library, as stored in the comic row
    ComicInfo info;

    // Comics are the same comic when their ids are equal; nothing else counts,
    // so QVariant comparisons and list searches go by id.
    bool operator==(const ComicDB &other) const { return id == other.id; }
    bool operator!=(const ComicDB &other) const { return id != other.id; }

    // The file size recorded after the 40 hexadecimal digits of the hash; 0 when absent.
    qint64 getFileSize() const;

    // The "key:value\r\n" block with which API version 2 describes a comic.
    // Line breaks inside values become spaces, so a value never starts a line.
    QString toTXT() const;
};

// The record layout of the local socket protocol (see db/recordstream.h).
QDataStream &operator<<(QDataStream &stream, const ComicDB &comic);
QDataStream &operator>>(QDataStream &stream, ComicDB &comic);

Q_DECLARE_METATYPE(ComicDB)
