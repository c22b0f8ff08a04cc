#pragma once

#include "gui/library_widgets/tessarytreeview.h"

// The side bar's tree of the library's folders. So far the shared tree's
// behaviour only; its item painting and drops of comic files join it with the
// folder model it shows.
class TessaryFoldersView : public TessaryTreeView
{
    Q_OBJECT

public:
    explicit TessaryFoldersView(QWidget *parent = nullptr);
};
