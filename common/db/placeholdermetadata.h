#pragma once

#include "db/descriptivecomicmetadata.h"

// What a placeholder of a missing comic hands on to the comic that turned up
// for it: every descriptive field the comic lacks (null, or blank text) and the
// placeholder has, in table order. The comic's own values are never replaced;
// an update with no field set means there is nothing to fill.
DescriptiveComicMetadataUpdate fillMissingFromPlaceholder(const DescriptiveComicMetadata &comic,
                                                          const DescriptiveComicMetadata &placeholder);
