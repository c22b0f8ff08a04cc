/*
 * Makes the viewer's record types known to Qt's meta-type system at run time.
 */
#include "libraryclient/opencomicsource.h"

#include "db/recordmetatypes.h"

namespace Tessary {

void registerViewerMetaTypes()
{
    qRegisterMetaType<Tessary::OpenComicSource>("Tessary::OpenComicSource");
    registerLibraryRecordMetaTypes();
}

} // namespace Tessary
