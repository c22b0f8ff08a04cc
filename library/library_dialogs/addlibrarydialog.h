#pragma once

#include "libraryfolderdialog.h"

// Registers a folder that already holds a library under a name. It asks by a
// signal and stays open; the coordinator checks the name and the folder, and
// the window closes the dialog once the library was added.
class AddLibraryDialog : public LibraryFolderDialog
{
    Q_OBJECT

public:
    explicit AddLibraryDialog(QWidget *parent = nullptr);

signals:
    void addLibrary(const QString &target, const QString &name);

public slots:
    void add();
};
