#pragma once

#include "gui/library_widgets/tessarytreeview.h"

// The side bar's tree of special lists, labels, reading lists and smart
// lists. Lists are dragged within it to move them between list folders, and
// comics dropped on it go where its model takes them.
class TessaryReadingListsView : public TessaryTreeView
{
    Q_OBJECT

public:
    explicit TessaryReadingListsView(QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
};
