#pragma once

// The set-up the page view's offscreen tests share: a folder of comics the
// tests make, the viewer's settings file cleared before each test function
// and handed to the configuration, and one page view at a time.

#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "continuousviewmodel.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace ViewerFixtures {

class PageViewFixture
{
public:
    // From initTestCase.
    bool setUp()
    {
        if (!m_dir.isValid())
            return false;
        Tessary::prepareViewerApplication();
        m_settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        Tessary::Configuration::instance().load(m_settings.get());
        return true;
    }
    // From init: fresh settings for each test function.
    void resetSettings()
    {
        m_settings->clear();
        Tessary::Configuration::instance().load(m_settings.get());
    }
    // From cleanup.
    void dropViewer() { m_viewer.reset(); }
    // From cleanupTestCase.
    void tearDown()
    {
        m_viewer.reset();
        Tessary::Configuration::instance().load(nullptr);
    }

    QSettings *settings() const { return m_settings.get(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A CBZ of numbered coloured pages, written once per name.
    QString comic(const QString &name, int pages, QSize size = QSize(600, 900)) const
    {
        const QString file = m_dir.filePath(name);
        if (!QFileInfo::exists(file))
            writeComic(file, pages, size);
        return file;
    }

    // A fresh view, shown, with the settings of this test function.
    Viewer *newViewer(QSize size = QSize(400, 300))
    {
        m_viewer.reset();
        m_viewer = std::make_unique<Viewer>();
        m_viewer->resize(size);
        m_viewer->show();
        return m_viewer.get();
    }

    // Opens at the page and waits until it is shown (the strip has its
    // pages in continuous mode).
    static bool openAndWait(Viewer *viewer, const QString &file, int atPage = 0)
    {
        viewer->open(file, atPage);
        return QTest::qWaitFor(
                [&] {
                    return viewer->pageBuffer()->hasLoadedComic() && viewer->pageBuffer()->getIndex() == atPage
                           && (viewer->isContinuous() ? viewer->continuousViewModel()->pageCount() > 0
                                                      : viewer->isShowingPage());
                },
                pageLimitMs);
    }

    static bool waitForPage(Viewer *viewer, int page)
    {
        return QTest::qWaitFor(
                [&] { return viewer->pageBuffer()->getIndex() == page && viewer->isShowingPage(); }, pageLimitMs);
    }

    // A decode under the sanitizers, beside a full parallel run and another
    // build, once took over the ten seconds these waits had.
    static constexpr int pageLimitMs = 60000;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Viewer> m_viewer;
};

} // namespace ViewerFixtures
