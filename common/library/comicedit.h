#pragma once

#include "db/comicinfo.h"
#include "library/coverreplacement.h"

#include <QList>
#include <QSqlDatabase>

#include <functional>

// One change to comics' records that may replace their cover files, kept so
// that a record and its cover file never disagree. The caller stages each new
// cover (stageCover, or a render to stagedCoverPath), opens the transaction,
// writes the rows and names each replaced cover with the comic's record as it
// was; commit() then commits the records first and only afterwards lets the
// staged files take their names. When a cover cannot take its name the
// covers already swapped go back and the previous cover fields are written
// again, so the record describes the file that is on disk.
//
// One object per edit, on the thread that owns the connection. Touches the
// database and the disk.
class ComicEdit
{
public:
    explicit ComicEdit(QSqlDatabase &db);
    // An edit neither committed nor rolled back is rolled back.
    ~ComicEdit();

    ComicEdit(const ComicEdit &) = delete;
    ComicEdit &operator=(const ComicEdit &) = delete;

    // The staged cover at coverPath belongs to this edit; previous is the
    // comic's record before the edit, written back if the cover fails.
    void replaceCover(const QString &coverPath, const ComicInfo &previous);

    // Commits the transaction, then installs the staged covers and removes
    // their backups. False when nothing of the covers' change is stored.
    bool commit();
    // Rolls the transaction back and removes the staged covers.
    void rollback();

    // Runs between the records' commit and the covers' install: where a
    // test makes the install fail.
    static std::function<void()> afterRecordsCommitted;

private:
    struct Cover
    {
        CoverReplacement replacement;
        ComicInfo previous;
    };

    void restorePreviousRecords();

    QSqlDatabase &m_db;
    QList<Cover> m_covers;
    bool m_finished = false;
};
