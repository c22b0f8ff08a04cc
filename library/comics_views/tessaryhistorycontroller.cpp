/*
 * Keeps the visited sources in a list with a position marking the one shown. backward and forward
 * store the view state in the entry being left, move the position and emit the entry reached,
 * which carries its own saved state. updateHistory cuts the list after the position before it adds
 * a source: with root, A, B and the position on A, choosing C leaves root, A, C. The enabled
 * signals keep the two navigation actions in step with the position.
 */
#include "comics_views/tessaryhistorycontroller.h"

namespace {

TessaryLibrarySourceContainer rootEntry()
{
    // Apart from the type, the fields keep their defaults.
    TessaryLibrarySourceContainer root;
    root.type = TessaryLibrarySourceContainer::Folder;
    return root;
}

} // namespace

TessaryHistoryController::TessaryHistoryController(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ContentViewState>();
    qRegisterMetaType<TessaryLibrarySourceContainer>();
}

// Emits no modelIndexSelected, so showing the root is left to the caller.
void TessaryHistoryController::clear()
{
    m_currentPosition = 0;
    m_history.clear();
    m_history.append(rootEntry());
    emit enabledBackward(false);
    emit enabledForward(false);
}

void TessaryHistoryController::backward(ContentViewState currentViewState)
{
    if (m_currentPosition > 0 && m_currentPosition < m_history.size()) {
        m_history[m_currentPosition].viewState = currentViewState;
        --m_currentPosition;
        // The position has already moved, so a slot that calls currentSourceContainer() gets the
        // entry reached.
        emit modelIndexSelected(m_history.at(m_currentPosition));
        emit enabledForward(true);
    }
    if (m_currentPosition == 0)
        emit enabledBackward(false);
}

void TessaryHistoryController::forward(ContentViewState currentViewState)
{
    // With an empty history the right side is -1, so nothing moves.
    if (m_currentPosition < m_history.size() - 1) {
        m_history[m_currentPosition].viewState = currentViewState;
        ++m_currentPosition;
        emit modelIndexSelected(m_history.at(m_currentPosition));
        emit enabledBackward(true);
    }
    if (m_currentPosition == m_history.size() - 1)
        emit enabledForward(false);
}

void TessaryHistoryController::updateHistory(TessaryLibrarySourceContainer source)
{
    // Used before the first clear: start from the root as clear() would.
    if (m_history.isEmpty()) {
        m_currentPosition = 0;
        m_history.append(rootEntry());
    }
    // Choosing the root while only the root is recorded.
    if (!source.sourceModelIndex.isValid() && m_history.size() == 1)
        return;

    // The forward entries go even when the source is the one already shown; in that case the entry
    // and its view state stay as they are.
    m_history.resize(m_currentPosition + 1);
    if (!m_history.at(m_currentPosition).denotesSameSource(source)) {
        m_history.append(source);
        emit enabledBackward(true);
        ++m_currentPosition;
    }
    emit enabledForward(false);
}

void TessaryHistoryController::recordViewStateForCurrentEntry(ContentViewState state)
{
    // An empty history has no entry to write to, so the state is dropped.
    if (m_currentPosition >= 0 && m_currentPosition < m_history.size())
        m_history[m_currentPosition].viewState = state;
}

TessaryLibrarySourceContainer TessaryHistoryController::lastSourceContainer()
{
    return m_history.isEmpty() ? rootEntry() : m_history.last();
}

TessaryLibrarySourceContainer TessaryHistoryController::currentSourceContainer()
{
    if (m_currentPosition < 0 || m_currentPosition >= m_history.size())
        return rootEntry();
    return m_history.at(m_currentPosition);
}
