#include "mainwindowviewer.h"

#include "configuration.h"
#include "viewerstartup.h"

#include <QSettings>

namespace Tessary {

MainWindowViewer::MainWindowViewer(QWidget *parent)
    : QMainWindow(parent)
{
    loadConfiguration();
    setWindowTitle(QStringLiteral("Tessary"));
}

MainWindowViewer::~MainWindowViewer()
{
    // The configuration must not outlive the file it points at.
    if (Configuration::instance().getSettings() == m_settings)
        Configuration::instance().load(nullptr);
    delete m_settings;
}

void MainWindowViewer::loadConfiguration()
{
    m_settings = new QSettings(viewerSettingsFilePath(), QSettings::IniFormat);
    Configuration::instance().load(m_settings);
    m_currentDirectory = m_settings->value(QStringLiteral("PATH")).toString();
}

} // namespace Tessary
