#pragma once

#include "db/descriptivecomicmetadata.h"

#include <QMetaType>
#include <QString>

#include <optional>

// A missing comic that stands in folders and lists: a row of `placeholder`.
// The descriptive fields come first, in table order, so the metadata binders
// serve placeholders as they serve ComicInfo.
struct Placeholder : DescriptiveComicMetadata
{
    quint64 id = 0; // 0 = not stored yet
    // Key of its own cover in the covers folder's "placeholders" sub-folder;
    // empty when it has none (a present empty key is kept apart from none).
    std::optional<QString> coverKey;

    bool operator==(const Placeholder &other) const
    {
        return id == other.id && coverKey == other.coverKey && sameDescriptiveValues(other);
    }
};

Q_DECLARE_METATYPE(Placeholder)
