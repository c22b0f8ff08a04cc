#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The name of a new list folder and whether it holds reading lists or smart
// lists; asked when no list is selected to give the kind. Ok needs a name
// that is not blank. The caller reads the fields after exec().
class NewListFolderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewListFolderDialog(QWidget *parent = nullptr);

    // As typed; the caller trims it.
    QString name() const;
    // Smart lists rather than reading lists.
    bool isForSmartLists() const;

private:
    QLineEdit *m_nameEdit;
    QRadioButton *m_readingListsButton;
    QRadioButton *m_smartListsButton;
    QPushButton *m_okButton = nullptr;
};
