/*
 * Points the planner at the requested base, builds the plan and emits it with the caller's
 * generation number unchanged.
 */
#include "organize_files/planworker.h"

namespace OrganizeFiles {

PlanWorker::PlanWorker(const QList<ComicEntry> &comics, const QString &base, Mode mode)
    : m_planner(comics, base, mode)
{
    // Queued signals can only carry types registered beforehand.
    registerMetaTypes();
}

void PlanWorker::build(const QString &pattern, const QString &base, const OrganizeFiles::Overrides &overrides,
                       qulonglong generation)
{
    m_planner.setBase(base);
    emit built(m_planner.build(pattern, overrides), generation);
}

} // namespace OrganizeFiles
