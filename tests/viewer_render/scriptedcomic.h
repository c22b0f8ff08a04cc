#pragma once

#include "comic/comic.h"

#include <QByteArray>
#include <QList>

// A comic whose signals the test emits itself, in the order and at the times
// it chooses, on the test's thread. Pages are stored and announced the way
// the real comics do it (bytes first, then imageLoaded).
class ScriptedComic : public Comic
{
    Q_OBJECT

public:
    using Comic::load;
    bool load(const QString &, int) override { return true; }

    // Sizes the page list, marks the comic loaded; announces nothing.
    void prepare(int count)
    {
        resetPages(count);
        setLoaded();
    }
    void announceCount(int count) { emit numPages(unsigned(count)); }
    void open(int first)
    {
        setCurrentIndex(first);
        emit openAt(first);
    }
    void deliver(int page, const QByteArray &bytes) { deliverPage(page, bytes); }
    void fail(int page) { emit pageFailed(page); }
    void finish() { emit imagesLoaded(); }

    // The usual opening: count, first page, then the given pages' bytes.
    void openWith(const QList<QByteArray> &pages, int first = 0)
    {
        prepare(int(pages.size()));
        announceCount(int(pages.size()));
        open(first);
        for (int i = 0; i < pages.size(); ++i)
            deliver(i, pages[i]);
    }
};
