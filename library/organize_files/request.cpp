/*
 * Registers the plan and override records under their fully qualified names, the spelling the
 * signal signatures use, so that queued connections can copy them.
 */
#include "organize_files/request.h"

#include "organize_files/override.h"
#include "organize_files/plannedmove.h"

#include <QMetaType>

namespace OrganizeFiles {

void registerMetaTypes()
{
    qRegisterMetaType<PlannedMove>("OrganizeFiles::PlannedMove");
    qRegisterMetaType<QList<PlannedMove>>("QList<OrganizeFiles::PlannedMove>");
    qRegisterMetaType<Override>("OrganizeFiles::Override");
    qRegisterMetaType<Overrides>("OrganizeFiles::Overrides");
}

} // namespace OrganizeFiles
