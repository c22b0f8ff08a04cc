#pragma once

#include "db/metadatacolumns.h"

#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <bitset>

// The descriptive fields of a comic or of a placeholder of a missing comic,
// named and ordered as the rows of metadataColumnTable(). A null QVariant is a
// field without a value; values are kept as the database driver or the editor
// delivered them (text, integer or boolean), never converted on the way in.
struct DescriptiveComicMetadata
{
    QVariant title;
    QVariant number;
    QVariant isBis;
    QVariant count;
    QVariant volume;
    QVariant storyArc;
    QVariant arcNumber;
    QVariant arcCount;
    QVariant genere;
    QVariant writer;
    QVariant penciller;
    QVariant inker;
    QVariant colorist;
    QVariant letterer;
    QVariant coverArtist;
    QVariant date;
    QVariant publisher;
    QVariant format;
    QVariant color;
    QVariant ageRating;
    QVariant synopsis;
    QVariant characters;
    QVariant notes;
    QVariant comicVineID;
    QVariant editor;
    QVariant imprint;
    QVariant teams;
    QVariant locations;
    QVariant series;
    QVariant alternateSeries;
    QVariant alternateNumber;
    QVariant alternateCount;
    QVariant languageISO;
    QVariant seriesGroup;
    QVariant mainCharacterOrTeam;
    QVariant review;
    QVariant tags;

    // The member that a row of the metadata column table names.
    QVariant &field(MetadataField which);
    const QVariant &field(MetadataField which) const;

    // The 37 descriptive values alone; QVariant equality, walked through the table.
    bool sameDescriptiveValues(const DescriptiveComicMetadata &other) const;
};

// A partial edit of the descriptive fields: only fields whose bit is set take
// part. Yields the pieces of an UPDATE of comic_info or placeholder.
class DescriptiveComicMetadataUpdate
{
public:
    // Stores the value and marks the field as set.
    void setField(MetadataField field, const QVariant &value);
    bool isSet(MetadataField field) const { return m_changed.test(static_cast<std::size_t>(field)); }
    bool isEmpty() const { return m_changed.none(); }
    const QVariant &value(MetadataField field) const { return m_values.field(field); }
    const std::bitset<metadataFieldCount> &changedFields() const { return m_changed; }

    // "column = :column" for every set field, in table order (the database
    // side binds value() of each set field to ":column").
    QStringList assignments() const;
    // Copies the set fields into the target; the others stay as they are.
    void applyTo(DescriptiveComicMetadata &target) const;

private:
    DescriptiveComicMetadata m_values;
    std::bitset<metadataFieldCount> m_changed;
};

Q_DECLARE_METATYPE(DescriptiveComicMetadata)
