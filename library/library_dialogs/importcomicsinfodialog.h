#pragma once

#include "gui/themes/themable.h"
#include "importer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Merges a comics-information file into the current library on an Importer
// thread; every way of closing emits finished, so the library is reloaded.
class ImportComicsInfoDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit ImportComicsInfoDialog(QWidget *parent = nullptr);

    // The database file of the library that receives the information.
    void setDestinationDatabase(const QString &databaseFile) { m_destinationDatabase = databaseFile; }
    QString destinationDatabase() const { return m_destinationDatabase; }

    QLineEdit *fileEdit() const { return m_fileEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QProgressBar *progressBar() const { return m_progressBar; }
    // The running import, if any.
    Importer *importer() const { return m_importer; }

public slots:
    void findPath();
    void import();
    void close();

protected:
    void applyTheme(const Theme &current) override;

private:
    void importFinished(Importer *importer);

    QLabel *m_picture;
    QLineEdit *m_fileEdit;
    QPushButton *m_findButton;
    QProgressBar *m_progressBar;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
    QString m_destinationDatabase;
    QPointer<Importer> m_importer;
};
