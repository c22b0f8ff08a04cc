#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Gives the current library a new name; the coordinator checks it, and the
// window closes the dialog once the library was renamed.
class RenameLibraryDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit RenameLibraryDialog(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void renameLibrary(const QString &newName);

public slots:
    void rename();
    void close();
    void nameSetted(const QString &name);

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_picture;
    QLineEdit *m_nameEdit;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
};
