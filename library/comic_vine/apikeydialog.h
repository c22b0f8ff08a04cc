#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QSettings;

// Asks for the user's own Comic Vine API key and stores it, trimmed, under
// COMIC_VINE_API_KEY in the group "ComicVine" of the library manager's
// settings file, through a QSettings of its own. Top-level: callers make it
// on their stack without a parent, run it with exec() and let it go. The
// settings file is made readable by its owner only before the key goes in;
// the key is never logged.
class ApiKeyDialog : public QDialog
{
    Q_OBJECT
public:
    ApiKeyDialog();
    ~ApiKeyDialog() override;

public slots:
    void enableAccept(const QString &text);
    void saveApiKey();

private:
    std::unique_ptr<QSettings> m_settings;
    QLineEdit *m_edit;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
};
