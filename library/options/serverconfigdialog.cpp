/*
 * Lays out a fixed-size dialog around the program's HTTP server and keeps the two in step.
 * Switching the server or setting a port changes the server and its settings file, then the
 * display is refreshed from the server's state: addresses and running port are read back, the QR
 * code is drawn, and updateWebInterfaceLink() comes last. Code and link are built from an address
 * and the running port, while the port field is only a proposal until updatePort() stores it. Both
 * panels have to exist before signals are connected and the theme is set up, because the slots and
 * applyTheme() use the widgets without null checks.
 */
#include "options/serverconfigdialog.h"

#include "gui/widgets/comboboxaccessible.h"
#include "http/globalipaddresses.h"
#include "http/tessaryhttpserver.h"
#include "web/qrcode.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int dialogWidth = 770;
constexpr int dialogHeight = 595;
constexpr int minimumPort = 1024;
constexpr int maximumPort = 65535;
constexpr int setPortMinimumWidth = 102;

const QString serverOnKey = QStringLiteral("SERVER_ON");

// Can be null, so the callers in this dialog test the result before they use it.
TessaryHttpServer *server()
{
    return TessaryHttpServer::instance();
}

bool serverListening()
{
    TessaryHttpServer *current = server();
    return current && current->listener() && current->isListening();
}

QString runningPortText()
{
    // Without a server the text is "-1", which lies outside 1024 to 65535 and so never equals an
    // acceptable port: portChangeAllowed() then depends on the field's validity alone.
    TessaryHttpServer *current = server();
    return current ? current->portText() : QStringLiteral("-1");
}

QString emDash()
{
    return QString(QChar(0x2014));
}

// Qt's integer validator lets a number above the top be typed while it has
// no more digits than the top (70000 against 65535): a port field refuses it
// at once.
class PortValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;

    State validate(QString &input, int &position) const override
    {
        const State state = QIntValidator::validate(input, position);
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        // Numbers below the minimum stay Intermediate, because 102 is a step on the way to 1024.
        // They can be typed, but hasAcceptableInput() stays false until the number is in range.
        if (state == Intermediate && isNumber && value > top())
            return Invalid;
        return state;
    }
};

} // namespace

// An empty address source is replaced by globalIpAddresses, so m_addresses can be called later
// without a check.
ServerConfigDialog::ServerConfigDialog(QWidget *parent, AddressSource addresses)
    : QDialog(parent)
    , m_addresses(addresses ? std::move(addresses) : AddressSource(&globalIpAddresses))
{
    setWindowTitle(tr("Server connectivity"));
    setFixedSize(dialogWidth, dialogHeight);

    buildLeftPanel();
    QWidget *right = buildRightPanel();
    // The left panel takes x 0 to 329; this one runs from 332 to 742 and leaves 28 of the 770
    // pixels as the right margin.
    right->setGeometry(332, 0, 410, dialogHeight);

    // Connected only after both panels are complete: portEdited() reads the check box, which is
    // the last widget to be built.
    connect(m_addressCombo, &QComboBox::currentTextChanged, this, &ServerConfigDialog::regenerateQR);
    connect(m_portEdit, &QLineEdit::textChanged, this, &ServerConfigDialog::portEdited);
    connect(m_setPortButton, &QPushButton::clicked, this, &ServerConfigDialog::updatePort);
    connect(m_copyLinkButton, &QPushButton::clicked, this, &ServerConfigDialog::copyLink);
    connect(m_openWebUiButton, &QPushButton::clicked, this, &ServerConfigDialog::openWebUi);

    bool serverOn = true;
    {
        // The inner scope closes the settings file before the theme and the server state are dealt
        // with. A missing key counts as switched on.
        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        serverOn = settings.value(serverOnKey, true).toBool();
    }

    initTheme(this);

    // Measured after the theme is set up, since a style sheet can change the size hint. A long
    // translation may widen the button, but it never gets narrower than 102.
    m_setPortButton->setMinimumWidth(qMax(m_setPortButton->sizeHint().width(), setPortMinimumWidth));
    // Set before its signal is connected: opening the dialog starts nothing
    // and writes nothing.
    m_enableServerCheck->setChecked(serverOn);
    // Qt 6.4 has no checkStateChanged; stateChanged carries the same 0 or 2.
    connect(m_enableServerCheck, &QCheckBox::stateChanged, this, &ServerConfigDialog::enableServer);

    // The check box was set without a slot to react to it, so the controls are brought into line
    // by hand here.
    setServerControlsEnabled(serverOn);
    if (serverOn) {
        generateQR();
    } else {
        m_qrCodeLabel->clear();
        updateWebInterfaceLink();
    }
}

// Places its labels by fixed coordinates instead of a layout. The message label has 43 pixels on
// each side (43 + 243 + 43 = 329) and starts at y 312, where the code's square ends (112 + 200).
// Changing one of these rectangles means recalculating the others.
void ServerConfigDialog::buildLeftPanel()
{
    m_backgroundLabel = new QLabel(this);
    m_backgroundLabel->setGeometry(0, 0, 329, dialogHeight);
    m_backgroundLabel->setScaledContents(true);

    m_qrCodeLabel = new QLabel(this);
    m_qrCodeLabel->setObjectName(QStringLiteral("qrCode"));
    m_qrCodeLabel->setAccessibleName(tr("Connection QR code"));
    m_qrCodeLabel->setGeometry(64, 112, 200, 200);
    m_qrCodeLabel->setScaledContents(true);

    m_qrMessageLabel = new QLabel(tr("Scan to connect"), this);
    m_qrMessageLabel->setGeometry(43, 312, 243, 208);
    m_qrMessageLabel->setAlignment(Qt::AlignCenter);
    m_qrMessageLabel->setWordWrap(true);
}

// Returns the panel without a position; the constructor sets its geometry. The widgets are
// children of the panel or of the card in it, so Qt deletes them along with the dialog.
QWidget *ServerConfigDialog::buildRightPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 48, 0, 43);
    layout->setSpacing(0);

    m_titleLabel = new QLabel(tr("Server connectivity"), panel);
    m_descriptionLabel = new QLabel(tr("Devices on this network can reach your library at the address below."), panel);
    m_descriptionLabel->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // The gaps are columns of their own, 1 (16 pixels) and 3 (7 pixels), so the general spacing is
    // zero. Address and port share the spare width 9 to 4, and the button in column 4 keeps its
    // own width.
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(0, 9);
    grid->setColumnMinimumWidth(1, 16);
    grid->setColumnStretch(2, 4);
    grid->setColumnMinimumWidth(3, 7);

    m_addressLabel = new QLabel(tr("IP address"), panel);
    m_portLabel = new QLabel(tr("Port"), panel);

    m_addressCombo = new QComboBox(panel);
    m_addressCombo->setObjectName(QStringLiteral("addressCombo"));
    nameComboBox(m_addressCombo, m_addressLabel->text());
    m_addressCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_addressCombo->setMinimumWidth(100);
    m_addressLabel->setBuddy(m_addressCombo);

    // This port stands only until generateQR() writes the running one over it, which it does only
    // while the server is listening.
    m_portEdit = new QLineEdit(QStringLiteral("8080"), panel);
    m_portEdit->setObjectName(QStringLiteral("portEdit"));
    m_portEdit->setAccessibleName(m_portLabel->text());
    m_portEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_portEdit->setMinimumWidth(55);
    m_portEdit->setValidator(new PortValidator(minimumPort, maximumPort, m_portEdit));
    m_portLabel->setBuddy(m_portEdit);

    m_setPortButton = new QPushButton(tr("Set port"), panel);
    m_setPortButton->setObjectName(QStringLiteral("primaryButton"));
    m_setPortButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    grid->addWidget(m_addressLabel, 0, 0);
    grid->addWidget(m_portLabel, 0, 2);
    grid->addWidget(m_addressCombo, 1, 0);
    grid->addWidget(m_portEdit, 1, 2);
    grid->addWidget(m_setPortButton, 1, 4);

    m_connectionCard = new QFrame(panel);
    m_connectionCard->setObjectName(QStringLiteral("connectionCard"));
    auto *card = new QVBoxLayout(m_connectionCard);
    card->setContentsMargins(16, 14, 16, 14);
    card->setSpacing(5);
    m_sectionLabel = new QLabel(tr("Web interface").toUpper(), m_connectionCard);
    m_sectionLabel->setObjectName(QStringLiteral("sectionLabel"));
    m_urlLabel = new QLabel(m_connectionCard);
    m_urlLabel->setObjectName(QStringLiteral("webInterfaceUrl"));
    m_urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copyLinkButton = new QPushButton(tr("Copy link"), m_connectionCard);
    m_copyLinkButton->setObjectName(QStringLiteral("secondaryButton"));
    m_openWebUiButton = new QPushButton(tr("Open web UI"), m_connectionCard);
    m_openWebUiButton->setObjectName(QStringLiteral("primaryButton"));
    auto *linkButtons = new QHBoxLayout;
    linkButtons->setContentsMargins(0, 0, 0, 0);
    linkButtons->setSpacing(8);
    linkButtons->addStretch();
    linkButtons->addWidget(m_copyLinkButton);
    linkButtons->addWidget(m_openWebUiButton);
    card->addWidget(m_sectionLabel);
    card->addWidget(m_urlLabel);
    card->addSpacing(7);
    card->addLayout(linkButtons);

    m_enableServerCheck = new QCheckBox(tr("Enable the server"), panel);

    layout->addWidget(m_titleLabel);
    layout->addSpacing(7);
    layout->addWidget(m_descriptionLabel);
    layout->addSpacing(25);
    layout->addLayout(grid);
    layout->addSpacing(26);
    layout->addWidget(m_connectionCard);
    layout->addSpacing(25);
    layout->addWidget(m_enableServerCheck);
    // Takes up the spare height, so that the rows above keep their exact spacing instead of being
    // spread out.
    layout->addStretch();
    return panel;
}

void ServerConfigDialog::generateQR()
{
    if (!serverListening()) {
        updateWebInterfaceLink();
        return;
    }
    const QStringList addresses = m_addresses();
    {
        // clear() and addItems() would each emit currentTextChanged and draw a code through
        // regenerateQR() halfway through the refill. With the signals held back, the code is drawn
        // once, below. The refill also puts the selection back on the first address, the one that
        // is encoded.
        const QSignalBlocker blocker(m_addressCombo);
        m_addressCombo->clear();
        m_addressCombo->addItems(addresses);
    }
    // The field goes back to the port in use, so a number that was typed but not set is dropped by
    // a refresh.
    const QString port = runningPortText();
    m_portEdit->setText(port);
    // The text may have been the new port already, which sends no change.
    portEdited();
    // Without addresses the combo box has no text, so the link becomes a dash and both link
    // buttons are switched off.
    if (addresses.isEmpty())
        updateWebInterfaceLink();
    else
        generateQR(addresses.first() + QLatin1Char(':') + port);
}

void ServerConfigDialog::generateQR(const QString &serverAddress)
{
    // Cleared first, so that a text that cannot be encoded leaves an empty label and not the code
    // of an earlier address.
    m_qrCodeLabel->clear();
    const QColor background = theme.serverConfigDialog.qrBackgroundColor;
    const QColor foreground = theme.serverConfigDialog.qrForegroundColor;

    if (const std::optional<QrCode> code = QrCode::encode(serverAddress.toLocal8Bit())) {
        // One pixel a module, no quiet zone: the panel around the label is
        // light enough for a camera to find the code's edge.
        const int size = code->size();
        QImage modules(size, size, QImage::Format_RGB32);
        modules.fill(background);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (code->isDark(x, y))
                    modules.setPixelColor(x, y, foreground);
            }
        }
        // The code is scaled to physical pixels. At a ratio of 1.5 the 200-pixel label gives a
        // target of 300, so a code of 25 modules gets exactly 12 pixels for each. Setting the
        // ratio on the pixmap afterwards makes those 300 pixels count as 200 again.
        const qreal ratio = devicePixelRatioF();
        const QSize target(int(std::lround(m_qrCodeLabel->width() * ratio)),
                           int(std::lround(m_qrCodeLabel->height() * ratio)));
        // The fast transformation repeats pixels without blending them, which keeps the edges
        // between dark and light modules sharp.
        QPixmap pixmap = QPixmap::fromImage(modules).scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
        pixmap.setDevicePixelRatio(ratio);
        m_qrCodeLabel->setPixmap(pixmap);
    }
    updateWebInterfaceLink();
}

void ServerConfigDialog::regenerateQR(const QString &address)
{
    // The port comes from the server and not from the field, so a half-typed number cannot get
    // into the code.
    if (serverListening() && !address.isEmpty())
        generateQR(address + QLatin1Char(':') + runningPortText());
    else
        updateWebInterfaceLink();
}

// An empty result means that there is no link to offer; updateWebInterfaceLink() turns that into
// the dash and the disabled buttons.
QString ServerConfigDialog::currentWebUiUrl() const
{
    const QString address = m_addressCombo->currentText();
    if (address.isEmpty())
        return {};
    return QStringLiteral("http://%1:%2/webui").arg(address, runningPortText());
}

// The only place that switches the two link buttons on, which takes both a listening server and a
// selected address. The paths that refresh the code end here, so text and buttons always change
// together.
void ServerConfigDialog::updateWebInterfaceLink()
{
    const QString url = serverListening() ? currentWebUiUrl() : QString();
    m_urlLabel->setText(url.isEmpty() ? emDash() : url);
    m_copyLinkButton->setEnabled(!url.isEmpty());
    m_openWebUiButton->setEnabled(!url.isEmpty());
}

bool ServerConfigDialog::portChangeAllowed() const
{
    // With 8080 running, 8081 is allowed, 8080 is not because nothing would change, and 80 is not
    // because it is below the minimum.
    return m_portEdit->hasAcceptableInput() && m_portEdit->text() != runningPortText();
}

void ServerConfigDialog::setServerControlsEnabled(bool enabled)
{
    m_addressCombo->setEnabled(enabled);
    m_portEdit->setEnabled(enabled);
    m_setPortButton->setEnabled(enabled && portChangeAllowed());
    // Only switching off is done here. Switching the link buttons on is left to
    // updateWebInterfaceLink(), because an enabled server may still not be listening.
    if (!enabled) {
        m_copyLinkButton->setEnabled(false);
        m_openWebUiButton->setEnabled(false);
    }
}

// Runs on each change of the field and directly from generateQR(). The check box is part of the
// condition, so a text change cannot wake the button while the server is switched off.
void ServerConfigDialog::portEdited()
{
    m_setPortButton->setEnabled(m_enableServerCheck->isChecked() && portChangeAllowed());
}

void ServerConfigDialog::copyLink()
{
    // The link is put together at the moment of the click, so it carries the port that the server
    // has then.
    QGuiApplication::clipboard()->setText(currentWebUiUrl());
}

void ServerConfigDialog::setUrlOpener(UrlOpener opener)
{
    // Passing an empty function brings back QDesktopServices, because openWebUi() tests the opener
    // at each click.
    m_urlOpener = std::move(opener);
}

void ServerConfigDialog::openWebUi()
{
    const QString address = currentWebUiUrl();
    const bool opened = m_urlOpener ? m_urlOpener(QUrl(address)) : QDesktopServices::openUrl(QUrl(address));
    if (opened)
        return;
    // Nothing else would tell the user that the click did nothing.
    QMessageBox box(QMessageBox::Information, tr("Open web UI"),
                    tr("No web browser could be started. Open this address in a browser:"), QMessageBox::Close, this);
    box.setInformativeText(address);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A click on this button closes the box like any other, so the copying is done after exec()
    // returns, by comparing the clicked button.
    QPushButton *copy = box.addButton(tr("Copy address"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == copy)
        copyLink();
}

void ServerConfigDialog::enableServer(int status)
{
    // Qt::Checked is 2; any other value counts as switched off.
    const bool enabled = status == Qt::Checked;
    setServerControlsEnabled(enabled);
    TessaryHttpServer *current = server();
    if (enabled) {
        if (current)
            current->start();
        // Must follow start(): generateQR() gives up early while the server is not listening, and
        // it reads the port that the server is really using.
        generateQR();
    } else {
        if (current)
            current->stop();
        m_qrCodeLabel->clear();
        updateWebInterfaceLink();
    }
    // The choice is stored even when there is no server object to start or stop.
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(serverOnKey, enabled);
    settings.endGroup();
}

void ServerConfigDialog::updatePort()
{
    // The button is disabled for such input, but this is a public slot and can be called without
    // it. The field then falls back to the running port and nothing is written.
    if (!m_portEdit->hasAcceptableInput()) {
        m_portEdit->setText(runningPortText());
        return;
    }
    if (m_portEdit->text() == runningPortText())
        return;
    {
        // Destroyed at the end of this scope, which writes the file out before the server is
        // restarted below.
        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("listener"));
        settings.setValue(QStringLiteral("port"), m_portEdit->text().toInt());
        // A run of the headless server with a temporary port keeps the
        // configured one aside and puts it back at the next ordinary start,
        // which would undo the port chosen here.
        settings.remove(QStringLiteral("cachedPort"));
        settings.endGroup();
    }
    // Without a server object the port is only stored.
    if (TessaryHttpServer *current = server()) {
        current->stop();
        current->start();
    }
    // Shows the port the restarted server reports, which replaces the typed text if the server is
    // listening.
    generateQR();
}

void ServerConfigDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Addresses and server state may have changed while the dialog was hidden.
    generateQR();
}

void ServerConfigDialog::applyTheme(const Theme &current)
{
    const ServerConfigDialogTheme &part = current.serverConfigDialog;
    setStyleSheet(part.dialogStyleSheet);
    m_titleLabel->setStyleSheet(part.titleLabelStyleSheet);
    m_qrMessageLabel->setStyleSheet(part.qrMessageLabelStyleSheet);
    m_descriptionLabel->setStyleSheet(part.propagandaLabelStyleSheet);
    m_addressLabel->setStyleSheet(part.textLabelStyleSheet);
    m_portLabel->setStyleSheet(part.textLabelStyleSheet);
    m_enableServerCheck->setStyleSheet(part.checkBoxStyleSheet);
    m_backgroundLabel->setPixmap(part.backgroundDecoration);
    // Keeps the decoration behind the code and the message, which are siblings lying on top of it.
    m_backgroundLabel->lower();
    // The colours are painted into the code's pixmap, so a change of theme needs a new drawing.
    generateQR();
}
