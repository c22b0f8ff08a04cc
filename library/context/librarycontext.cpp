#include "context/librarycontext.h"

LibraryContext::LibraryContext(QSettings *settings, LibraryWindowActions *actions, TessaryHistoryController *history,
                               HeaderModel *headerModel, const Models &models, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_actions(actions)
    , m_history(history)
    , m_headerModel(headerModel)
    , m_models(models)
{
}

void LibraryContext::setCurrentLibrary(const QString &name, const QUuid &id)
{
    if (name == m_libraryName && id == m_libraryId)
        return;
    m_libraryName = name;
    m_libraryId = id;
    emit currentLibraryChanged(m_libraryName, m_libraryId);
}
