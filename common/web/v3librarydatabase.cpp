/*
 * Looks a library up by id and holds its database connection until close() or destruction; uuid
 * and path stay readable after that.
 */
#include "web/v3librarydatabase.h"

#include "api/apirequestsupport.h"

V3LibraryDatabase::V3LibraryDatabase(int libraryId)
    : m_libraryId(libraryId)
{
    if (const std::optional<LibraryEntry> entry = libraryEntryById(libraryId)) {
        m_uuid = entry->uuid;
        m_path = entry->path;
        if (!m_path.isEmpty())
            m_connection.emplace(m_path);
    }
}

V3LibraryDatabase::~V3LibraryDatabase()
{
    close();
}

void V3LibraryDatabase::close()
{
    m_connection.reset();
}
