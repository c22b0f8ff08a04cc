#include "gui/library_widgets/tessaryfoldersview.h"

TessaryFoldersView::TessaryFoldersView(QWidget *parent)
    : TessaryTreeView(parent)
{
    setAccessibleName(tr("Folders"));
}
