#pragma once

// The information view tests' library: the comic model changes fixture
// (folder "F" with c1, c3, one and the placeholders "Five" and "Bare") and an
// empty folder "E", each loaded into a comic model; and a view that reaches
// its scene to load the stand-in scene.

#include "library_models/comicchangesfixture.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"
#include "gui/themetestsupport.h"
#include "info_view/infocomicsview.h"
#include "models/comicmodel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

class SceneInfoView : public InfoComicsView
{
public:
    using InfoComicsView::InfoComicsView;
    QQuickView *scene() const { return m_sceneView; }
    QWidget *container() const { return m_sceneContainer; }
    TessaryComicInfoHelper *infoHelper() const { return comicInfoHelper(); }
    void loadStubScene()
    {
        m_sceneView->setSource(QUrl::fromLocalFile(QStringLiteral(TESSARY_TEST_DATA_DIR "/stubinfoscene.qml")));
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

inline Theme useBuiltinTheme(const QString &name)
{
    const Theme theme = themeFromJson(ThemeTestSupport::builtinThemeJson(name));
    ThemeManager::instance().setTheme(theme);
    return theme;
}

struct InfoViewFixture
{
    InfoViewFixture()
        : f(ComicChangesTest::buildFixture(library))
    {
        emptyFolder = library.addFolder(1, QStringLiteral("E"));
        library.release();
        comics.setupFolderModelData(f.folder, library.dataFolder());
        empty.setupFolderModelData(emptyFolder, library.dataFolder());
    }

    DBHelperTest::Library library;
    ComicChangesTest::Fixture f;
    quint64 emptyFolder = 0;
    ComicModel comics; // c1.cbz c3.cbz one.cbz Five Bare
    ComicModel empty;
};
