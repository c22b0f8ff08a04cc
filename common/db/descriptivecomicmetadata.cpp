/*
 * Ties each MetadataField to one member through an array of member pointers, so comparing, listing
 * and copying the descriptive fields are loops over metadataColumnTable() instead of code per
 * field. The enum value is the array index, so the enum, the array and the table must stay in
 * step. An update pairs a full set of values with a bitset: setField() writes both, and
 * assignments() and applyTo() use a value only where its bit is set.
 */
#include "db/descriptivecomicmetadata.h"

namespace {

using Member = QVariant DescriptiveComicMetadata::*;
using D = DescriptiveComicMetadata;

// Row i of the metadata column table names member i.
constexpr std::array<Member, metadataFieldCount> members = {
    &D::title,
    &D::number,
    &D::isBis,
    &D::count,
    &D::volume,
    &D::storyArc,
    &D::arcNumber,
    &D::arcCount,
    &D::genere,
    &D::writer,
    &D::penciller,
    &D::inker,
    &D::colorist,
    &D::letterer,
    &D::coverArtist,
    &D::date,
    &D::publisher,
    &D::format,
    &D::color,
    &D::ageRating,
    &D::synopsis,
    &D::characters,
    &D::notes,
    &D::comicVineID,
    &D::editor,
    &D::imprint,
    &D::teams,
    &D::locations,
    &D::series,
    &D::alternateSeries,
    &D::alternateNumber,
    &D::alternateCount,
    &D::languageISO,
    &D::seriesGroup,
    &D::mainCharacterOrTeam,
    &D::review,
    &D::tags,
};

} // namespace

QVariant &DescriptiveComicMetadata::field(MetadataField which)
{
    return this->*members[static_cast<std::size_t>(which)];
}

const QVariant &DescriptiveComicMetadata::field(MetadataField which) const
{
    return this->*members[static_cast<std::size_t>(which)];
}

bool DescriptiveComicMetadata::sameDescriptiveValues(const DescriptiveComicMetadata &other) const
{
    for (const MetadataColumn &row : metadataColumnTable()) {
        if (field(row.field) != other.field(row.field))
            return false;
    }
    return true;
}

void DescriptiveComicMetadataUpdate::setField(MetadataField field, const QVariant &value)
{
    m_values.field(field) = value;
    // The bit is set for a null value too, which is how an edit clears a field: applyTo() then
    // overwrites the target with null.
    m_changed.set(static_cast<std::size_t>(field));
}

QStringList DescriptiveComicMetadataUpdate::assignments() const
{
    QStringList result;
    for (const MetadataColumn &row : metadataColumnTable()) {
        // With no bit set the list comes back empty and cannot form a SET clause; isEmpty() tells
        // this beforehand.
        if (isSet(row.field))
            result.append(row.column + QLatin1String(" = :") + row.column);
    }
    return result;
}

void DescriptiveComicMetadataUpdate::applyTo(DescriptiveComicMetadata &target) const
{
    for (const MetadataColumn &row : metadataColumnTable()) {
        if (isSet(row.field))
            target.field(row.field) = m_values.field(row.field);
    }
}
