#pragma once

#include <QMetaType>
#include <QVariant>

namespace Tessary {

// The reading format of a comic or folder, stored as its integer.
enum class FileType : int {
    Comic = 0,
    Manga = 1,
    WesternManga = 2,
    WebComic = 3,
    Yonkoma = 4,
};

// The file type a stored value stands for: a FileType itself, or anything whose
// value converts to an integer (the column holds one). Out-of-range numbers
// come back as they are; *ok is false when the value does not convert at all.
FileType fileTypeFromVariant(const QVariant &value, bool *ok = nullptr);

} // namespace Tessary

Q_DECLARE_METATYPE(Tessary::FileType)
