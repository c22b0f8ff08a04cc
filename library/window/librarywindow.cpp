#include "window/librarywindow.h"

#include "gui/themes/thememanager.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"

#include <QSettings>
#include <QStandardPaths>

LibraryWindow::LibraryWindow()
    : QMainWindow(nullptr)
    , m_settings(new QSettings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                       + QStringLiteral("/TessaryLibrary.ini"),
                               QSettings::IniFormat, this))
    , m_libraries(new TessaryLibraries())
{
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
    m_libraries->setParent(this);
    m_libraries->load();

    m_actions.createActions(this, m_settings);
    // The action icons follow the theme.
    m_actions.applyTheme(ThemeManager::instance().currentTheme());
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this,
            [this] { m_actions.applyTheme(ThemeManager::instance().currentTheme()); });

    setWindowTitle(tr("Tessary Library"));
    setMinimumSize(800, 480);
    setAccessibleName(tr("Tessary Library"));
}

LibraryWindow::~LibraryWindow() = default;

void LibraryWindow::updateViewsOnLibraryContentChanged(QUuid libraryId)
{
    QLOG_DEBUG() << "Content of library" << libraryId << "changed";
}

void LibraryWindow::updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId)
{
    QLOG_DEBUG() << "Comic" << comicId << "of library" << libraryId << "changed";
}

void LibraryWindow::updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic)
{
    QLOG_DEBUG() << "Comic" << comic.id << "of library" << libraryId << "read up to page"
                 << comic.info.currentPage;
}

bool LibraryWindow::eventFilter(QObject *object, QEvent *event)
{
    return QMainWindow::eventFilter(object, event);
}
