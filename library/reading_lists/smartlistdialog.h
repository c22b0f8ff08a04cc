#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSettings;

// Whether the text is a query the search language accepts; false for an
// empty text. Parses only: nothing is searched, no database is opened.
bool isValidSearchQuery(const QString &query);

// The name and the query of a smart list, new or edited. Save is enabled only
// for a name that is not blank and a query that parses; every edit of the
// query is announced so the caller can preview its matches meanwhile.
class SmartListDialog : public QDialog
{
    Q_OBJECT

public:
    // settings goes to the search-filters menu of the query field.
    SmartListDialog(QSettings *settings, const QString &name, const QString &query, QWidget *parent = nullptr);

    // Both trimmed.
    QString name() const;
    QString query() const;

signals:
    // The trimmed query after each change of the field (none at construction).
    void searchChanged(const QString &query);

private:
    void updateSaveButton();

    QLineEdit *m_nameEdit;
    QLineEdit *m_queryEdit;
    QPushButton *m_saveButton = nullptr;
};
