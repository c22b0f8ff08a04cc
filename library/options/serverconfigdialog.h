#pragma once

#include "gui/themes/themable.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

// "Server connectivity": switches the program's HTTP server on and off,
// changes its port, and shows how a device on the network reaches it: the
// host's addresses, the chosen one with the running port as a QR code, and
// the web interface's address with "Copy link" and "Open web UI". It reads
// the server's state each time it is shown, the theme changes, the server is
// enabled or the port is set, so what it shows follows the running server.
//
// It keeps no settings object: each write opens the program's settings file
// for its own duration ("SERVER_ON" in "libraryConfig", "port" in
// "listener"). Main thread only, like the server it drives.
class ServerConfigDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    // The host's addresses to offer, in order; the default reads the system's
    // global addresses at each refresh.
    using AddressSource = std::function<QStringList()>;

    explicit ServerConfigDialog(QWidget *parent, AddressSource addresses = {});

    // What "Open web UI" hands the address to; false when no browser could
    // be started. QDesktopServices::openUrl unless replaced (tests do).
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener);

public slots:
    // Refills the address list and the port from the running server and
    // encodes the first address; without a listening server only the link
    // is updated.
    void generateQR();
    // Encodes "<address>:<port>" in the QR code label and updates the link.
    void generateQR(const QString &serverAddress);
    // The user picked another address.
    void regenerateQR(const QString &address);
    // "Enable the server": starts or stops the server, writes SERVER_ON.
    void enableServer(int status);
    // "Set port": writes the port and restarts the server on it.
    void updatePort();

protected:
    void showEvent(QShowEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    void buildLeftPanel();
    QWidget *buildRightPanel();
    QString currentWebUiUrl() const;
    void updateWebInterfaceLink();
    void setServerControlsEnabled(bool enabled);
    void portEdited();
    bool portChangeAllowed() const;
    void copyLink();
    void openWebUi();

    AddressSource m_addresses;
    UrlOpener m_urlOpener;

    QLabel *m_backgroundLabel = nullptr;
    QLabel *m_qrCodeLabel = nullptr;
    QLabel *m_qrMessageLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLabel *m_portLabel = nullptr;
    QComboBox *m_addressCombo = nullptr;
    QLineEdit *m_portEdit = nullptr;
    QPushButton *m_setPortButton = nullptr;
    QFrame *m_connectionCard = nullptr;
    QLabel *m_sectionLabel = nullptr;
    QLabel *m_urlLabel = nullptr;
    QPushButton *m_copyLinkButton = nullptr;
    QPushButton *m_openWebUiButton = nullptr;
    QCheckBox *m_enableServerCheck = nullptr;
};
