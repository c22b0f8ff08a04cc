#pragma once

#include "db/descriptivecomicmetadata.h"
#include "db/filetype.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A comic's metadata and reading state: the 37 descriptive fields first (so a
// ComicInfo serves wherever a DescriptiveComicMetadata is read or filled),
// then the state. Member names are the column names of comic_info.
struct ComicInfo : DescriptiveComicMetadata
{
    quint64 id = 0; // comic_info row; 0 = not stored
    bool read = false;
    bool edited = false; // metadata edited by hand
    QString hash; // 40 hexadecimal digits followed by the file size in decimal
    int rating = 0;
    bool hasBeenOpened = false;
    int currentPage = 1; // counted from 1
    int bookmark1 = -1; // -1 = none
    int bookmark2 = -1;
    int bookmark3 = -1;
    int brightness = -1; // -1 = not set
    int contrast = -1;
    int gamma = -1;
    QVariant coverPage;
    QVariant numPages;
    QVariant lastTimeOpened; // seconds since the epoch
    QVariant coverSizeRatio; // width / height
    QVariant originalCoverSize; // "%1x%2"
    QVariant added; // seconds since the epoch
    QVariant type; // a Tessary::FileType value
    QVariant imageFiltersJson;
    QVariant lastTimeImageFiltersSet;
    QVariant lastTimeCoverSet;
    QVariant usesExternalCover; // boolean
    QVariant lastTimeMetadataSet;

    // Every member compared: the descriptive values, then the state.
    bool operator==(const ComicInfo &other) const;
    bool operator!=(const ComicInfo &other) const { return !(*this == other); }

    // Empties title, coverPage and the descriptive fields number through
    // review; tags and the reading state stay.
    void clearMetadata();

    // Display texts; the file name is the comic's ComicDB::name. The static
    // forms read any descriptive metadata (a placeholder's as well); the
    // members read this record's.
    static QString getTitleOrFileName(const DescriptiveComicMetadata &metadata, const QString &fileName);
    static QString getTitleIncludingNumber(const DescriptiveComicMetadata &metadata, const QString &fileName);
    static QString getInfoTitle(const DescriptiveComicMetadata &metadata, const QString &fileName);
    static QString getStoryArcInfoString(const DescriptiveComicMetadata &metadata);
    static QString getAlternateSeriesString(const DescriptiveComicMetadata &metadata);
    QString getTitleOrFileName(const QString &fileName) const { return getTitleOrFileName(*this, fileName); }
    QString getTitleIncludingNumber(const QString &fileName) const { return getTitleIncludingNumber(*this, fileName); }
    QString getInfoTitle(const QString &fileName) const { return getInfoTitle(*this, fileName); }
    QString getStoryArcInfoString() const { return getStoryArcInfoString(*this); }
    QString getAlternateSeriesString() const { return getAlternateSeriesString(*this); }
    QString getTypeString() const; // untranslated
};

// False for a null value; otherwise whether its text, trimmed, is not empty.
bool hasText(const QVariant &value);

// The record layout of the local socket protocol (see db/recordstream.h).
QDataStream &operator<<(QDataStream &stream, const ComicInfo &info);
QDataStream &operator>>(QDataStream &stream, ComicInfo &info);

Q_DECLARE_METATYPE(ComicInfo)
