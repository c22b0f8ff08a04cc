#include "gui/library_widgets/tessaryreadinglistsview.h"

TessaryReadingListsView::TessaryReadingListsView(QWidget *parent)
    : TessaryTreeView(parent)
{
    setAccessibleName(tr("Reading Lists"));
}
