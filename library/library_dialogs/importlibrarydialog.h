/*
 * Declares a dialog whose requests leave by signal: each call of add emits either unpackCLC or
 * libraryExists, and add itself does not hide the dialog.
 */
#pragma once

#include "gui/themes/themable.h"
#include "library/tessarylibraries.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Asks for a covers package, a destination folder and a name for the
// library made from it; the coordinator unpacks it and registers the library.
class ImportLibraryDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit ImportLibraryDialog(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *packageEdit() const { return m_packageEdit; }
    QLineEdit *destinationEdit() const { return m_destinationEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QProgressBar *progressBar() const { return m_progressBar; }

signals:
    // Both paths have gone through QDir::cleanPath; the name is passed on as typed.
    void unpackCLC(const QString &clc, const QString &targetFolder, const QString &name);
    void libraryExists(const QString &name);

public slots:
    // Overloads QDialog::open, which takes no list; call this one, so that add checks the name
    // against the current libraries.
    void open(const TessaryLibraries &libraries);
    void add();
    void findPath();
    void findDestination();
    void nameEntered();
    // QWidget::close is not virtual, so a call through a QWidget pointer reaches this reset only
    // by way of closeEvent.
    void close();

protected:
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    void enableWhenFilled();

    QLabel *m_picture;
    QLineEdit *m_nameEdit;
    QLineEdit *m_packageEdit;
    QLineEdit *m_destinationEdit;
    QPushButton *m_findPackageButton;
    QPushButton *m_findDestinationButton;
    QProgressBar *m_progressBar;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
    TessaryLibraries m_libraries;
};
