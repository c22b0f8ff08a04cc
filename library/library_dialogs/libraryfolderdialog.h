#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the create and add dialogs share: a library's name and its comics
// folder, the button that chooses the folder, and the accept button that is
// enabled while both are set (LibraryFormRules). Closing clears both.
class LibraryFolderDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *pathEdit() const { return m_pathEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *findButton() const { return m_findButton; }
    QLabel *picture() const { return m_picture; }

public slots:
    void findPath();
    void close();
    void nameSetted(const QString &text);
    void pathSetted(const QString &text);

protected:
    // picture: the theme's picture of the dialog.
    LibraryFolderDialog(const QString &title, const QString &nameLabel, const QString &acceptText,
                        QPixmap DialogIconsTheme::*picture, QWidget *parent);

    // The name and folder rows, for the dialog's frame.
    QGridLayout *nameAndFolderRows();
    void applyTheme(const Theme &current) override;

private:
    QPixmap DialogIconsTheme::*m_pictureOfTheme;
    QString m_nameLabel;
    QLabel *m_picture;
    QLineEdit *m_nameEdit;
    QLineEdit *m_pathEdit;
    QPushButton *m_findButton;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
};
