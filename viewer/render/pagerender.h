#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QThread>

class ImageFilter;
class Render;

// Decodes, rotates and filters one page of the page buffer into the slot
// image it was given. Holds the buffer's decode lock for its whole run, so
// the buffer's pages decode one after another.
class PageRender : public QThread
{
    Q_OBJECT

public:
    PageRender();
    PageRender(Render *owner, int pageIndex, const QByteArray &rawData, QImage *target, int rotationDegrees,
               const QList<ImageFilter *> &imageFilters);

    int getPageIndex() const { return pageIndex; }
    // Tells this decode apart from any other the buffer ever started, so a
    // result that arrives after its slot was emptied is recognised.
    quint64 serial() const { return m_serial; }
    void setSerial(quint64 serial) { m_serial = serial; }

    // The decode, rotation and filters alone, on the calling thread.
    static QImage renderPage(const QByteArray &rawData, int rotationDegrees, const QList<ImageFilter *> &filters);

signals:
    void pageReady(int page);

protected:
    void run() override;

private:
    int pageIndex = 0;
    QByteArray rawData;
    QImage *target = nullptr;
    int rotationDegrees = 0;
    QList<ImageFilter *> imageFilters;
    Render *owner = nullptr;
    quint64 m_serial = 0;
};
