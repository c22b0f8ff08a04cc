/*
 * Turns a stored variant into a FileType, falling back to Comic when it holds no usable number.
 */
#include "db/filetype.h"

namespace Tessary {

FileType fileTypeFromVariant(const QVariant &value, bool *ok)
{
    if (value.metaType() == QMetaType::fromType<FileType>()) {
        if (ok)
            *ok = true;
        return value.value<FileType>();
    }
    bool converted = false;
    // Null is caught before toInt(), which can report success with 0 for a null integer; *ok
    // therefore becomes false for it.
    const int number = value.isNull() ? 0 : value.toInt(&converted);
    if (ok)
        *ok = converted;
    return converted ? static_cast<FileType>(number) : FileType::Comic;
}

} // namespace Tessary
