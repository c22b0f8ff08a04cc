/*
 * Runs one import and leaves its result in m_succeeded and m_error, which have no lock, so readers
 * must wait for the thread's end.
 */
#include "importer.h"

#include "library/initialcomicinfoextractor.h"
#include "lifecycle/databaselifecycle.h"

Importer::Importer(const QString &source, const QString &destination)
    : m_source(source)
    , m_destination(destination)
{
}

void Importer::run()
{
    m_succeeded = DatabaseLifecycle::importComicsInfo(m_source, m_destination,
                                                      Tessary::initialComicInfoCoverExtractor(), &m_error);
}
