#pragma once

#include "organize_files/override.h"
#include "organize_files/plannedmove.h"
#include "organize_files/planner.h"

#include <QObject>

namespace OrganizeFiles {

// Builds plans on the thread it lives on, one request after the other in
// arrival order. It never cancels: the caller drops the results of the
// generations it has superseded.
class PlanWorker : public QObject
{
    Q_OBJECT

public:
    PlanWorker(const QList<ComicEntry> &comics, const QString &base, Mode mode);

    // For tests and benchmarks on the worker's thread.
    Planner &planner() { return m_planner; }

public slots:
    void build(const QString &pattern, const QString &base, const OrganizeFiles::Overrides &overrides,
               qulonglong generation);

signals:
    void built(const QList<OrganizeFiles::PlannedMove> &moves, qulonglong generation);

private:
    Planner m_planner;
};

} // namespace OrganizeFiles
