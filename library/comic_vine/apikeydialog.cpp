/*
 * Shows a small form for the Comic Vine key and writes the key to the settings file when the user
 * accepts. The text field drives the Accept button through enableAccept(), and saveApiKey() stores
 * the text before it closes the dialog. Cancel closes it without writing.
 */
#include "apikeydialog.h"

#include "comicvinesettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The page of the service where a signed-in user finds the key of their account.
const QString apiKeyPage = QStringLiteral("https://comicvine.gamespot.com/api/");

} // namespace

ApiKeyDialog::ApiKeyDialog()
    : QDialog(nullptr)
    , m_settings(std::make_unique<QSettings>(ComicVineSettings::settingsFilePath(), QSettings::IniFormat))
    , m_edit(new QLineEdit(this))
    , m_acceptButton(new QPushButton(tr("Accept"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    // The group stays open for the life of the dialog, so the reads and writes below name the bare
    // key.
    m_settings->beginGroup(ComicVineSettings::group);
    setWindowTitle(tr("Comic Vine API key"));

    auto *info = new QLabel(tr("Before you can connect to Comic Vine, you need your own API key. Please get one free "
                               "<a href=\"%1\">here</a>")
                                    .arg(apiKeyPage),
                            this);
    info->setWordWrap(true);
    info->setOpenExternalLinks(true);
    info->setTextFormat(Qt::RichText);
    info->setObjectName(QStringLiteral("apiKeyInstructions"));

    m_edit->setPlaceholderText(tr("Paste here your Comic Vine API key"));
    m_edit->setAccessibleName(tr("Comic Vine API key"));
    m_acceptButton->setAccessibleName(tr("Accept"));
    m_cancelButton->setAccessibleName(tr("Cancel"));
    m_acceptButton->setEnabled(false);
    m_acceptButton->setDefault(true);

    connect(m_edit, &QLineEdit::textChanged, this, &ApiKeyDialog::enableAccept);
    connect(m_acceptButton, &QPushButton::clicked, this, &ApiKeyDialog::saveApiKey);
    connect(m_cancelButton, &QPushButton::clicked, this, &ApiKeyDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acceptButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(m_edit);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(400, 150);

    // Filled in after the connections are made: a stored key then fires textChanged and enables
    // Accept, which would otherwise stay disabled until the user edits the text.
    if (m_settings->contains(ComicVineSettings::apiKeyKey))
        m_edit->setText(m_settings->value(ComicVineSettings::apiKeyKey).toString());
}

// Defined here because the header only declares QSettings, and the unique_ptr needs the complete
// type to delete it.
ApiKeyDialog::~ApiKeyDialog() = default;

void ApiKeyDialog::enableAccept(const QString &text)
{
    m_acceptButton->setEnabled(!text.isEmpty());
}

void ApiKeyDialog::saveApiKey()
{
    // Restricted before the key is written and again after, since a rewrite of
    // the file by another program keeps the mode it found but not ours.
    const QString path = m_settings->fileName();
    ComicVineSettings::restrictSettingsFileToOwner(path);
    m_settings->setValue(ComicVineSettings::apiKeyKey, m_edit->text().trimmed());
    // Forces the write now. QSettings may otherwise put it off until after the second restriction,
    // which would then not cover the file as written.
    m_settings->sync();
    ComicVineSettings::restrictSettingsFileToOwner(path);
    accept();
}
