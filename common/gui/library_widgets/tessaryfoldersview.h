#pragma once

#include "gui/library_widgets/tessarytreeview.h"

#include <QList>
#include <QString>

#include <utility>

struct NavigationTreeTheme;

// The side bar's tree of the library's folders. Comic files and folders
// dragged in from a file manager become a copy request for the folder under
// the pointer; the main window hands it to the comic coordinator.
class TessaryFoldersView : public TessaryTreeView
{
    Q_OBJECT

public:
    explicit TessaryFoldersView(QWidget *parent = nullptr);

    // The colours its rows are painted with.
    const NavigationTreeTheme &navigationTheme() const;

signals:
    // (file path, path relative to the dropped folder) pairs; the index is
    // the tree's, invalid for a drop below the last row.
    void copyComicsToFolder(QList<std::pair<QString, QString>> comics, QModelIndex folder);
    void moveComicsToFolder(QList<std::pair<QString, QString>> comics, QModelIndex folder);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
