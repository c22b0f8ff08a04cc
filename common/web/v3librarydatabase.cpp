#include "web/v3librarydatabase.h"

#include "api/apirequestsupport.h"
#include "db/databasefailurelog.h"
#include "db/databasemanagement.h"
#include "util/librarypaths.h"

V3LibraryDatabase::V3LibraryDatabase(int libraryId)
    : m_libraryId(libraryId)
{
    if (const std::optional<LibraryEntry> entry = libraryEntryById(libraryId)) {
        m_uuid = entry->uuid;
        m_path = entry->path;
        m_db = DataBaseManagement::loadDatabase(libraryDataFolderPath(m_path));
        if (!m_db.isValid())
            DatabaseFailureLog::reportNotOpened(libraryDbFilePath(m_path));
    }
}

V3LibraryDatabase::~V3LibraryDatabase()
{
    close();
}

void V3LibraryDatabase::close()
{
    if (!m_db.isValid())
        return;
    const QString name = m_db.connectionName();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}
