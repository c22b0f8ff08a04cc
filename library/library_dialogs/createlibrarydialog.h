#pragma once

#include "gui/themes/themable.h"
#include "library/tessarylibraries.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Names a new library and the comics folder it is built from. It checks the
// folder and the name against the list it was last opened with, and asks
// for the creation by a signal; the coordinator does the work.
class CreateLibraryDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit CreateLibraryDialog(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *pathEdit() const { return m_pathEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *findButton() const { return m_findButton; }
    QLabel *picture() const { return m_picture; }
    // The list the name is checked against.
    const TessaryLibraries &knownLibraries() const { return m_libraries; }

signals:
    void createLibrary(const QString &source, const QString &target, const QString &name);
    void cancelCreate();
    void libraryExists(const QString &name);

public slots:
    void open(const TessaryLibraries &libraries);
    void setDataAndStart(const QString &name, const QString &path);
    void create();
    void findPath();
    void close();
    void nameSetted(const QString &text);
    void pathSetted(const QString &text);

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_picture;
    QLineEdit *m_nameEdit;
    QLineEdit *m_pathEdit;
    QPushButton *m_findButton;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
    TessaryLibraries m_libraries;
};
