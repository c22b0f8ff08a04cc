#pragma once

#include "gui/library_widgets/tessarytreeview.h"

// The side bar's tree of special lists, labels and reading lists. So far the
// shared tree's behaviour only; its item painting and the moves and drops of
// lists join it with the reading-list model it shows.
class TessaryReadingListsView : public TessaryTreeView
{
    Q_OBJECT

public:
    explicit TessaryReadingListsView(QWidget *parent = nullptr);
};
