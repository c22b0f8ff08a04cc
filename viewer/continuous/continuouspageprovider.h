#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

class Render;

// Decodes pages of the continuous strip on a private pool, from the raw
// bytes of the page buffer's comic, with the page buffer's steps (decode,
// rotate, brightness, contrast, gamma), and keeps the decoded pages within
// two pages of the range last asked for. A decode carries the generation it
// was started in; resetDecodes() starts a new one, so results of a replaced
// comic, rotation or filter setting are dropped when they arrive.
//
// All state lives on the GUI thread; a decode task works on copies and hands
// its image back through a queued call. A page whose bytes do not decode is
// remembered as failed until the next generation, so it is neither decoded
// again at every paint nor shown as loading for ever.
class ContinuousPageProvider : public QObject
{
    Q_OBJECT

public:
    explicit ContinuousPageProvider(QObject *parent = nullptr);
    ~ContinuousPageProvider() override;

    void setPageBuffer(Render *render);
    Render *pageBuffer() const;
    void setPageCount(int count);
    int pageCount() const { return count; }
    // Each returns whether the value changed; the caller resets the decodes
    // when it did.
    bool setDecodeRotation(int degrees);
    bool setFilterAmounts(int brightness, int contrast, int gamma);
    int decodeRotation() const { return rotationDegrees; }

    // A new generation: decoded, pending and failed pages are forgotten and
    // queued decodes cancelled. The pages with raw bytes stay known.
    void resetDecodes();
    // Forgets the comic: no pages, no range, no raw bytes, a new generation.
    void clearComic();

    // Decodes the pages of first..last that are not decoded yet, and lets go
    // of decoded pages more than two pages outside that range.
    void requestPages(int first, int last);
    // The decoded image, or null; valid until the decoded pages change.
    const QImage *imageForPage(int page) const;
    // The page's bytes did not decode in this generation.
    bool isPageFailed(int page) const { return failed.contains(page); }

    int requestedFirst() const { return firstRequested; }
    int requestedLast() const { return lastRequested; }
    qint64 currentGeneration() const { return generation; }
    int decodedCount() const { return int(decoded.size()); }
    bool isPending(int page) const { return pending.contains(page); }
    int pendingCount() const { return int(pending.size()); }

signals:
    void pageReady(int pageIndex);

private slots:
    void onRawDataReady(int page);

private:
    friend class PageDecodeTask;
    // The pool and the result path, for the tests.
    friend struct ContinuousPageProviderTestAccess;

    void startDecode(int page);
    void decodeFinished(int page, qint64 taskGeneration, const QImage &image);
    bool isKept(int page) const;

    QPointer<Render> buffer;
    int count = 0;
    int rotationDegrees = 0;
    int brightness = -1;
    int contrast = -1;
    int gamma = -1;
    qint64 generation = 0;
    QHash<int, QImage> decoded;
    QSet<int> pending;
    QSet<int> rawAvailable;
    QSet<int> failed;
    int firstRequested = 0;
    int lastRequested = -1;
    QThreadPool pool;
};
