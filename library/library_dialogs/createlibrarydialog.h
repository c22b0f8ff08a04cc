#pragma once

#include "libraryfolderdialog.h"

#include "library/tessarylibraries.h"

// Names a new library and the comics folder it is built from. It checks the
// folder and the name against the list it was last opened with, and asks
// for the creation by a signal; the coordinator does the work.
class CreateLibraryDialog : public LibraryFolderDialog
{
    Q_OBJECT

public:
    explicit CreateLibraryDialog(QWidget *parent = nullptr);

    // The list the name is checked against.
    const TessaryLibraries &knownLibraries() const { return m_libraries; }

signals:
    void createLibrary(const QString &source, const QString &target, const QString &name);
    void cancelCreate();
    void libraryExists(const QString &name);

public slots:
    void open(const TessaryLibraries &libraries);
    // Creates a listed library again, under its own name and folder.
    void setDataAndStart(const QString &name, const QString &path);
    void create();

private:
    TessaryLibraries m_libraries;
    // The library being created again, whose listed name passes.
    QString m_recreatedName;
};
