/*
 * Holds the state shared by the window and the headers and announces changes by signals. Most
 * setters store the value before they emit, so a slot that reads the model back sees the new one,
 * and an unchanged value is not announced.
 */
#include "headers/headermodel.h"

HeaderModel::HeaderModel(QAction *backAction, QAction *forwardAction, QAction *optionsAction, QAction *serverAction,
                         QAction *helpAction, QAction *fullScreenAction, QAction *gridViewAction,
                         QAction *flowViewAction, QAction *infoViewAction, QObject *parent)
    : QObject(parent)
    , m_backAction(backAction)
    , m_forwardAction(forwardAction)
    , m_optionsAction(optionsAction)
    , m_serverAction(serverAction)
    , m_helpAction(helpAction)
    , m_fullScreenAction(fullScreenAction)
    , m_gridViewAction(gridViewAction)
    , m_flowViewAction(flowViewAction)
    , m_infoViewAction(infoViewAction)
{
}

void HeaderModel::setFolderName(const QString &name)
{
    if (m_folderName == name)
        return;
    m_folderName = name;
    emit folderNameChanged(name);
}

void HeaderModel::setSearchText(const QString &text, bool notify)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // The field is updated before the search starts.
    emit searchTextSet(text);
    if (notify)
        emit searchChanged(text);
}

void HeaderModel::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(enabled);
}

void HeaderModel::setSearchEnabled(bool enabled)
{
    if (m_searchEnabled == enabled)
        return;
    m_searchEnabled = enabled;
    emit searchEnabledChanged(enabled);
}

void HeaderModel::setSearchMenu(QMenu *menu)
{
    // Announced even if the menu is the same as before.
    m_searchMenu = menu;
    emit searchMenuChanged(menu);
}

void HeaderModel::requestSearchFocus()
{
    emit searchFocusRequested();
}

void HeaderModel::searchEdited(const QString &text)
{
    // The field already shows this text, so searchTextSet is not emitted. Storing it matters:
    // after the user typed "abc", setSearchText with an empty text must differ from the stored one
    // to clear the field.
    m_searchText = text;
    emit searchChanged(text);
}
