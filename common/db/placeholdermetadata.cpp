/*
 * Collects the values a placeholder can add to a comic, without writing them anywhere.
 */
#include "db/placeholdermetadata.h"

#include "db/comicinfo.h"

DescriptiveComicMetadataUpdate fillMissingFromPlaceholder(const DescriptiveComicMetadata &comic,
                                                          const DescriptiveComicMetadata &placeholder)
{
    DescriptiveComicMetadataUpdate update;
    for (const MetadataColumn &row : metadataColumnTable()) {
        const QVariant &offered = placeholder.field(row.field);
        // A comic with a title but a blank writer takes only the writer, and only if the
        // placeholder has one.
        if (!hasText(comic.field(row.field)) && hasText(offered))
            update.setField(row.field, offered);
    }
    return update;
}
