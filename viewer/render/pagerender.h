#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QThread>

#include <utility>

class ImageFilter;
class Render;

// Decodes, rotates and filters one page of the page buffer. The result stays
// with the thread until the buffer takes it on its own thread: only the GUI
// thread ever touches the buffer's slot images. Holds the buffer's decode
// lock for its whole run, so the buffer's pages decode one after another.
class PageRender : public QThread
{
    Q_OBJECT

public:
    PageRender();
    PageRender(Render *owner, int pageIndex, const QByteArray &rawData, int rotationDegrees,
               const QList<ImageFilter *> &imageFilters);

    int getPageIndex() const { return pageIndex; }
    // Tells this decode apart from any other the buffer ever started, so a
    // result that arrives after its slot was emptied is recognised.
    quint64 serial() const { return m_serial; }
    void setSerial(quint64 serial) { m_serial = serial; }
    // Moves the decoded image out (null when the decode failed or it was
    // taken already). Only once pageReady was received or the thread has
    // finished: the thread writes it before it signals and never after.
    QImage takeImage() { return std::move(m_image); }

    // The decode, rotation and filters alone, on the calling thread.
    static QImage renderPage(const QByteArray &rawData, int rotationDegrees, const QList<ImageFilter *> &filters);

signals:
    void pageReady(int page);

protected:
    void run() override;

private:
    int pageIndex = 0;
    QByteArray rawData;
    QImage m_image;
    int rotationDegrees = 0;
    QList<ImageFilter *> imageFilters;
    Render *owner = nullptr;
    quint64 m_serial = 0;
};
