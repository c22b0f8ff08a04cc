#pragma once

#include "comics_views/tessarylibrarysourcecontainer.h"

#include <QList>
#include <QObject>

// The back and forward history of the sources the user has shown, each entry
// with the view position it had when the user left it. Choosing a new source
// after going back drops the forward entries. Empty until the first clear(),
// which starts it at the library root; from then on it always holds at least
// the root entry. Main thread only.
class TessaryHistoryController : public QObject
{
    Q_OBJECT

public:
    explicit TessaryHistoryController(QObject *parent = nullptr);

    int currentPosition() const { return m_currentPosition; }
    const QList<TessaryLibrarySourceContainer> &history() const { return m_history; }

signals:
    void enabledForward(bool enabled);
    void enabledBackward(bool enabled);
    void modelIndexSelected(TessaryLibrarySourceContainer source);

public slots:
    void clear();
    void backward(ContentViewState currentViewState);
    void forward(ContentViewState currentViewState);
    void updateHistory(TessaryLibrarySourceContainer source);
    void recordViewStateForCurrentEntry(ContentViewState state);
    // The newest entry, which is not the shown one after going back; the
    // library root while the history is empty.
    TessaryLibrarySourceContainer lastSourceContainer();
    // The entry shown; the library root while the history is empty.
    TessaryLibrarySourceContainer currentSourceContainer();

private:
    QList<TessaryLibrarySourceContainer> m_history;
    int m_currentPosition = 0;
};
