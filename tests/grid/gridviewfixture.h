#pragma once

// The library the grid view tests work on: the comic model changes fixture
// (folder "F" with c1, c3, one, the placeholders "Five" and "Bare", lists
// and a label) with three sub-folders "A", "B" and "C" in "F", loaded into a
// folder model and a comic model on "F". The grid then shows A B C and the
// five comic rows; with comics starting on a new row and 4 columns one
// spacer follows C.

#include "library_models/comicchangesfixture.h"

#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/themeresources.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Reaches the scene window of the base, to load the stand-in scene.
class SceneGridView : public GridComicsView
{
public:
    using GridComicsView::GridComicsView;
    QQuickView *scene() const { return m_sceneView; }
    QWidget *container() const { return m_sceneContainer; }
    void loadStubScene()
    {
        m_sceneView->setSource(QUrl::fromLocalFile(QStringLiteral(TESSARY_TEST_DATA_DIR "/stubgridscene.qml")));
    }
    QObject *item(const char *name) const
    {
        return m_sceneView->rootObject() ? m_sceneView->rootObject()->findChild<QObject *>(QString::fromLatin1(name))
                                         : nullptr;
    }
    // The calls the stand-in scene recorded since the last take.
    QStringList takeSceneCalls()
    {
        QObject *root = m_sceneView->rootObject();
        if (!root)
            return {};
        const QStringList calls = root->property("log").toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        root->setProperty("log", QString());
        return calls;
    }
    QVariant context(const char *name) const
    {
        return m_sceneView->rootContext()->contextProperty(QString::fromLatin1(name));
    }
};

// Makes the first built-in theme of the library manager current, so that
// colours and icons are those a user sees.
inline void useBuiltinTheme()
{
    initThemeResources();
    QTemporaryDir user;
    ThemeRepository repository(QStringLiteral(":/themes"), user.path(), QStringLiteral("TessaryLibrary"));
    repository.loadBuiltinThemes();
    if (!repository.builtinThemes().isEmpty())
        ThemeManager::instance().setTheme(themeFromJson(repository.themeJson(repository.builtinThemes().first().id)));
}

// The grid's settings as the view reads them.
inline QSettings &gridSettings()
{
    static QSettings settings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                      + QStringLiteral("/TessaryLibrary.ini"),
                              QSettings::IniFormat);
    if (settings.group().isEmpty())
        settings.beginGroup(QStringLiteral("libraryConfig"));
    return settings;
}

struct GridViewFixture
{
    GridViewFixture()
        : f(ComicChangesTest::buildFixture(library))
    {
        subFolders << library.addFolder(f.folder, QStringLiteral("A"))
                   << library.addFolder(f.folder, QStringLiteral("B"))
                   << library.addFolder(f.folder, QStringLiteral("C"));
        library.release();
        folders.setupModelData(library.dataFolder());
        comics.setupFolderModelData(f.folder, library.dataFolder());
    }
    QModelIndex folderIndex() const { return folders.getIndexFromFolderId(f.folder); }
    void show(GridComicsView &view)
    {
        view.setModel(&comics);
        view.setFolderSource(&folders, folderIndex(), QStringLiteral("Comics"), {});
    }
    // Every read mark set in the library, then the rows read again.
    void markAllRead()
    {
        library.reopen();
        library.exec(QStringLiteral("UPDATE comic_info SET read = 1"));
        library.release();
        comics.reload();
    }

    DBHelperTest::Library library;
    ComicChangesTest::Fixture f;
    QList<quint64> subFolders;
    FolderModel folders;
    ComicModel comics;
};
