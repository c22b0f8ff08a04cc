#pragma once

#include "comics_views/comicsview.h"
#include "gui/themes/themable.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPoint>

class ComicFlowWidget;
class QAction;
class QLabel;
class QSettings;
class QSplitter;
class QStackedWidget;
class TessaryTableView;

// The comics view of the table and the 3D cover flow: the flow above a table
// of the comic model's columns in a vertical splitter. Clicking a row moves
// the flow, moving the flow selects the row, and the flow's covers and read
// marks follow the model's change signals. While a search filter is on, a
// search picture stands where the flow was. The column layout and the
// splitter position are kept in the settings file.
class ClassicComicsView
    : public ComicsView
    , protected Themable
{
    Q_OBJECT

public:
    // Where the last setModel spent its time, in milliseconds, so that a
    // folder open can be told apart by part on the clock of the whole.
    struct SetModelTimes
    {
        double tableMs = 0;
        double flowMs = 0;
        double headerMs = 0;
        double stateColumnMs = 0;
    };
    const SetModelTimes &lastSetModelTimes() const { return m_setModelTimes; }

    ClassicComicsView();
    ~ClassicComicsView() override;

    void setToolBar(QWidget *toolBar) override;
    void removeToolBarActions() override;
    void saveLayout() override;
    void setModel(ComicModel *model) override;
    QModelIndex currentIndex() override;
    QItemSelectionModel *selectionModel() override;
    void scrollTo(const QModelIndex &index, QAbstractItemView::ScrollHint hint) override;
    void toFullScreen() override;
    void toNormal() override;
    void updateConfig(QSettings *settings) override;
    void setFilterMode(bool on) override;
    void selectIndex(int row) override;
    void updateCurrentComicView() override;
    void focusView(Qt::FocusReason reason) override;
    // The comic at the top of the table and the current comic, by row identity.
    ContentViewState currentViewState() override;
    void restoreViewState(ContentViewState state) override;

public slots:
    void setCurrentIndex(const QModelIndex &index) override;
    void setShowMarks(bool show) override;
    void selectAll() override;
    void centerComicFlow(const QModelIndex &index);
    void updateTableView(int row);
    void saveTableHeadersStatus();
    // Column 20 (deleted comics and placeholders) first, 20 pixels wide, shown
    // only while the model holds such a row.
    void updateStateColumn();
    // At most one updateStateColumn per event-loop turn.
    void scheduleStateColumnUpdate();
    void saveSplitterStatus();
    void applyModelChanges(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void removeItemsFromFlow(const QModelIndex &parent, int from, int to);
    void addItemsToFlow(const QModelIndex &parent, int from, int to);
    void selectedComicForOpening(const QModelIndex &index);

protected slots:
    void hideComicFlow(bool hide);
    void requestedViewContextMenu(QPoint point);
    void requestedItemContextMenu(QPoint point);
    void requestedHeaderContextMenu(QPoint point);

protected:
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    void buildLayout();
    void connectWidgets();
    void layOutHeader();
    // updateStateColumn's work; updateStateColumn times it for
    // lastSetModelTimes.
    void updateStateColumnNow();
    // Lays the header out again when the model's column count changed
    // without the header being laid out for it.
    void followColumnCount();
    QString coverPathOfRow(int row) const;
    bool isRowAvailable(int row) const;
    void emitCoverRequestForRow(int row, const QString &imagePath);

    QSettings *m_settings = nullptr;
    ComicFlowWidget *m_comicFlow = nullptr;
    QSplitter *m_splitter = nullptr;
    QStackedWidget *m_flowStack = nullptr;
    QWidget *m_searchPicturePage = nullptr;
    QLabel *m_searchPicture = nullptr;
    QWidget *m_tableContainer = nullptr;
    TessaryTableView *m_table = nullptr;
    QAction *m_hideComicFlowAction = nullptr;
    QAction *m_toolBarSeparator = nullptr;
    QByteArray m_savedSplitterState;
    bool m_filterModeOn = false;
    bool m_stateColumnUpdatePending = false;
    int m_layoutColumnCount = -1; // the header's section count when last laid out
    QMutex m_settingsMutex;
    SetModelTimes m_setModelTimes;
    double m_stateColumnMs = 0; // the last updateStateColumn
};
