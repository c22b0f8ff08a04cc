#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace OrganizeFiles {

// One row of a plan: where one comic's file would go and what the preview
// says about it. Statuses Move, NameInUse and MissingMetadata move.
struct PlannedMove
{
    enum Status {
        Move = 0,
        AlreadyThere = 1,
        NameInUse = 2,
        MissingMetadata = 3,
        FileMissing = 4,
        Removed = 5,
    };

    qint64 comicId = 0;
    QString sourcePath; // absolute current path
    QString targetPath; // relative to the base, "/"-separated
    int status = Move;
    bool edited = false; // the user typed the target
    QString message; // the preview's tool tip

    bool moves() const { return status == Move || status == NameInUse || status == MissingMetadata; }
};

} // namespace OrganizeFiles

Q_DECLARE_METATYPE(OrganizeFiles::PlannedMove)
Q_DECLARE_METATYPE(QList<OrganizeFiles::PlannedMove>)
