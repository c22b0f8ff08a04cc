#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Writes the current library's edited and tagged comics information into a
// separate database file, on the GUI thread.
class ExportComicsInfoDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit ExportComicsInfoDialog(QWidget *parent = nullptr);

    // The database file of the library whose information is exported.
    void setSourceDatabase(const QString &databaseFile) { m_sourceDatabase = databaseFile; }
    QString sourceDatabase() const { return m_sourceDatabase; }

    QLineEdit *outputEdit() const { return m_outputEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // Whether the file is some library's live database ("library.tdb" in a
    // ".tessarylibrary" folder), which an export must never replace.
    static bool isLibraryDatabase(const QString &file);

public slots:
    void findPath();
    void exportComicsInfo();
    void close();

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_picture;
    QLineEdit *m_outputEdit;
    QPushButton *m_findButton;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
    QString m_sourceDatabase;
};
