#include "library/comicedit.h"

#include "db/dbhelper.h"
#include "log/logger.h"

#include <QFile>

std::function<void()> ComicEdit::afterRecordsCommitted;

ComicEdit::ComicEdit(QSqlDatabase &db)
    : m_db(db)
{
}

ComicEdit::~ComicEdit()
{
    if (!m_finished)
        rollback();
}

void ComicEdit::replaceCover(const QString &coverPath, const ComicInfo &previous)
{
    m_covers.append({ CoverReplacement { coverPath, QString(), false }, previous });
}

bool ComicEdit::commit()
{
    m_finished = true;
    // A kill before the commit leaves the old record beside the old cover;
    // one between the commit and the swaps below leaves the new record
    // beside the old cover until the cover is set again, never a cover the
    // record does not know of.
    if (!DBHelper::commitTransaction(m_db)) {
        for (Cover &cover : m_covers)
            cover.replacement.rollback();
        return false;
    }
    if (afterRecordsCommitted)
        afterRecordsCommitted();
    bool installed = true;
    for (Cover &cover : m_covers) {
        if (!commitStagedCover(cover.replacement)) {
            installed = false;
            break;
        }
    }
    if (!installed) {
        for (Cover &cover : m_covers)
            cover.replacement.rollback();
        restorePreviousRecords();
        return false;
    }
    // The old covers are gone for good only once the new ones are stored.
    for (Cover &cover : m_covers) {
        if (!cover.replacement.backupPath.isEmpty())
            QFile::remove(cover.replacement.backupPath);
    }
    return true;
}

void ComicEdit::rollback()
{
    m_finished = true;
    m_db.rollback();
    for (Cover &cover : m_covers)
        cover.replacement.rollback();
}

void ComicEdit::restorePreviousRecords()
{
    bool restored = DBHelper::beginTransaction(m_db);
    for (const Cover &cover : std::as_const(m_covers))
        restored = restored && DBHelper::updateComicCover(cover.previous, m_db);
    restored = restored && DBHelper::commitTransaction(m_db);
    if (!restored) {
        m_db.rollback();
        QLOG_ERROR() << "The covers of an edit could not be stored, nor their previous records written back";
    }
}
