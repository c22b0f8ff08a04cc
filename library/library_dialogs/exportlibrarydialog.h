#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Asks for the folder the current library's covers package is written to;
// the coordinator writes it and closes the dialog when it is done.
class ExportLibraryDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit ExportLibraryDialog(QWidget *parent = nullptr);

    QLineEdit *outputEdit() const { return m_outputEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QProgressBar *progressBar() const { return m_progressBar; }

signals:
    void exportPath(const QString &path);

public slots:
    void exportLibrary();
    void findPath();
    void close();

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_picture;
    QLineEdit *m_outputEdit;
    QPushButton *m_findButton;
    QProgressBar *m_progressBar;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
};
