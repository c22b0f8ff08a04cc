#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Registers a folder that already holds a library under a name. It asks by a
// signal and stays open; the coordinator checks the name and the folder, and
// the window closes the dialog once the library was added.
class AddLibraryDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit AddLibraryDialog(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *pathEdit() const { return m_pathEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *findButton() const { return m_findButton; }

signals:
    void addLibrary(const QString &target, const QString &name);

public slots:
    void add();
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
};
