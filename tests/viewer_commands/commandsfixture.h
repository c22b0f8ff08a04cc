#pragma once

// A viewer window on fresh settings for the command tests, with a comic of
// eight numbered pages next to it.

#include "testsupport.h"
#include "viewer/viewerfixtures.h"
#include "viewer_render/renderfixtures.h"

#include "comic/comic.h"
#include "configuration.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace CommandsFixture {

inline void prepare()
{
    TestSupport::useOwnRuntimeFolder();
    Tessary::prepareViewerApplication();
    ViewerFixtures::markReleaseNotesSeen();
}

// The viewer's file emptied, so every window starts as at a first start
// (apart from the settings a test writes before creating it).
inline void forgetSettings()
{
    QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).clear();
}

inline void writeSetting(const QString &key, const QVariant &value)
{
    QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).setValue(key, value);
}

inline QVariant readSetting(const QString &key)
{
    return QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).value(key);
}

inline bool waitForPage(Tessary::MainWindowViewer *window, int page)
{
    return QTest::qWaitFor([&] {
        Viewer *view = window->pageView();
        return view->pageBuffer()->getIndex() == page && view->isShowingPage();
    }, 10000);
}

// Opens the comic at its first page: the viewer remembers where each comic
// was left, also from an earlier test.
inline bool openAtFirstPage(Tessary::MainWindowViewer *window, const QString &path)
{
    window->openComicFromPath(path);
    if (!QTest::qWaitFor([&] { return window->pageView()->isShowingPage(); }, 10000))
        return false;
    window->pageView()->goToFirstPage();
    return waitForPage(window, 0);
}

// The comic thread answers each page change with whether the new page is
// bookmarked. A bookmark set before that answer is in would be undone by it,
// so a test waits for the thread to have passed the page change and for
// everything it sent before to have arrived.
inline bool waitForComicThread(Tessary::MainWindowViewer *window)
{
    Comic *comic = RenderTestAccess::comic(*window->pageView()->pageBuffer());
    if (!comic)
        return false;
    auto back = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
            comic, [back] { QMetaObject::invokeMethod(qApp, [back] { *back = true; }, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    return QTest::qWaitFor([back] { return *back; }, 10000);
}

} // namespace CommandsFixture
