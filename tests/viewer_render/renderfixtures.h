#pragma once

#include "render.h"
#include "pagerender.h"

#include "testarchives.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// The window of a page buffer as the tests look at it.
struct RenderTestAccess
{
    static int currentPage(const Render &render) { return render.m_currentPage; }
    // The decode started for a page of the window, null when none.
    static const PageRender *thread(const Render &render, int page)
    {
        const int slot = render.slotOfPage(page);
        return slot < 0 ? nullptr : render.m_window[std::size_t(slot)].decode.get();
    }
    static bool decoded(const Render &render, int page)
    {
        const int slot = render.slotOfPage(page);
        return slot >= 0 && !render.m_window[std::size_t(slot)].image.isNull();
    }
    static int decodedCount(const Render &render)
    {
        int count = 0;
        for (const auto &slot : render.m_window)
            count += slot.image.isNull() ? 0 : 1;
        return count;
    }
    static bool allDecodesFinished(const Render &render)
    {
        for (const auto &slot : render.m_window) {
            if (slot.decode && !slot.decode->isFinished())
                return false;
        }
        return true;
    }
    static QMutex &decodeMutex(Render &render) { return render.m_decodeMutex; }
    // The comic the buffer reads from; it lives on a thread of its own.
    static Comic *comic(const Render &render) { return render.m_activeComic; }
    static SpreadLayout &spreads(Render &render) { return render.m_spreads; }
    static QPair<int, int> displayed(Render &render) { return render.displayedRange(); }
};

namespace RenderFixtures {

inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A page whose colour tells its index apart: red = index.
inline QByteArray numberedPage(int index, QSize size = QSize(20, 30))
{
    return encoded(solid(size, QColor(index, 100, 200)));
}

inline QList<QByteArray> numberedPages(int count, QSize size = QSize(20, 30))
{
    QList<QByteArray> pages;
    for (int i = 0; i < count; ++i)
        pages.append(numberedPage(i, size));
    return pages;
}

inline bool writeCbz(const QString &path, const QList<QByteArray> &pages)
{
    QList<TestArchives::Entry> entries;
    for (int i = 0; i < pages.size(); ++i)
        entries.append({ QStringLiteral("page%1.png").arg(i, 3, 10, QLatin1Char('0')), pages[i] });
    return TestArchives::writeArchive(path, entries, TestArchives::Kind::ZipStored);
}

inline QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tessary.ini");
}

inline void useViewerSettingsLocation()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
}

// Lets the queued signals of a scripted comic and the decode threads through
// until the window has nothing running.
inline void settle(Render &render)
{
    for (int round = 0; round < 3000; ++round) {
        QCoreApplication::processEvents();
        if (RenderTestAccess::allDecodesFinished(render)) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (RenderTestAccess::allDecodesFinished(render))
                return;
        }
        QTest::qWait(5);
    }
}

} // namespace RenderFixtures
