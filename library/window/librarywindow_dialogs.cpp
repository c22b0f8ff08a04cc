// The window's dialogs, each built once with the window as parent, and the
// pages the help dialog shows.

#include "window/librarywindow.h"

#include "comic_vine/comicvinedialog.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportcomicsinfodialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "library_dialogs/renamelibrarydialog.h"
#include "options/optionsdialog.h"
#include "options/serverconfigdialog.h"
#include "properties_dialog/propertiesdialog.h"

#include <QFile>
#include <QLocale>
#include <QWindow>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initWindowResources()
{
    // The argument is the bare base name of the .qrc file, not a path or a string. The macro
    // registers the files under ":/" even when the linker would drop the resource code of a static
    // library.
    Q_INIT_RESOURCE(library_files);
}

namespace {

// The page translated for the system's language when there is one, else the
// page every language falls back to.
QString localizedPage(const QString &baseName)
{
    // The system locale's name has both language and territory: for "about" on a Spanish system in
    // Spain the path is ":/files/about_es_ES.html". A page named by the language alone is not
    // looked for, so the fallback is used then.
    const QString translated = QStringLiteral(":/files/%1_%2.html").arg(baseName, QLocale::system().name());
    return QFile::exists(translated) ? translated : QStringLiteral(":/files/%1.html").arg(baseName);
}

} // namespace

// The window owns the dialogs through Qt's parent link. A second call would build a second set and
// leave the first one alive until the window goes.
void LibraryWindow::doDialogs()
{
    // Has to come before localizedPage() asks for a file: without the resources no translated page
    // is found, and the fallback page would be missing as well.
    initWindowResources();
    m_createLibraryDialog = new CreateLibraryDialog(this);
    m_renameLibraryDialog = new RenameLibraryDialog(this);
    m_propertiesDialog = new PropertiesDialog(this);
    m_comicVineDialog = new ComicVineDialog(this);
    m_exportLibraryDialog = new ExportLibraryDialog(this);
    m_importLibraryDialog = new ImportLibraryDialog(this);
    m_exportComicsInfoDialog = new ExportComicsInfoDialog(this);
    m_importComicsInfoDialog = new ImportComicsInfoDialog(this);
    m_addLibraryDialog = new AddLibraryDialog(this);
    m_optionsDialog = new OptionsDialog(this);
    m_optionsDialog->restoreOptions(m_settings);
    m_editShortcutsDialog = new EditShortcutsDialog(this);
    m_actions.setUpShortcutsManagement(m_editShortcutsDialog);
    m_serverConfigDialog = new ServerConfigDialog(this);
    m_helpAboutDialog = new HelpAboutDialog(this);
    // Passed as a function, not as finished text: the window has no native handle until it has
    // been created, and a text made here could miss how it is really drawn.
    m_helpAboutDialog->renderingInfoProvider = [this] { return renderingInformation(); };
    m_helpAboutDialog->loadAboutInformation(localizedPage(QStringLiteral("about")));
    m_helpAboutDialog->loadHelp(localizedPage(QStringLiteral("helpTessaryLibrary")));
}

QString LibraryWindow::renderingInformation() const
{
    // The handle is null before the native window exists, and that counts as plain raster. With an
    // OpenGL surface, for example, the composited line is chosen.
    const QWindow *window = windowHandle();
    const bool composited = window && window->surfaceType() != QSurface::RasterSurface;
    return QStringLiteral("\nRENDERING INFORMATION\n")
            + (composited ? QStringLiteral("Library renderer: QWidget (Raster, window composited through RHI)\n")
                          : QStringLiteral("Library renderer: QWidget (Raster)\n"));
}
