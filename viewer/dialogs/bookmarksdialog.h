#pragma once

#include <QDialog>
#include <QList>
#include <QSize>

class Bookmarks;
class QImage;
class QLabel;

// Shows the open comic's latest page read and its bookmarks as thumbnails;
// a click on one jumps to that page. Pages are shown from 1 and sent from 0.
// It has no buttons: M hides it, and Escape is swallowed on purpose so a
// reader tapping Escape to leave full screen does not lose the dialog.
class BookmarksDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BookmarksDialog(QWidget *parent = nullptr);

    // Height H of a screen -> thumbnails trunc(H x 0.5) tall, 0.65 x that wide.
    static QSize thumbnailSizeFor(int screenHeight);

    QSize thumbnailSize() const { return m_thumbnailSize; }
    // Slot 0 is the latest page, 1 to 3 the bookmarks.
    QLabel *imageLabel(int slot) const { return m_images.value(slot); }
    QLabel *textLabel(int slot) const { return m_pages.value(slot); }

signals:
    void goToPage(uint page);

public slots:
    // Takes a reference (the record holds a lock and cannot be copied) and
    // reads what it shows at once.
    void setBookmarks(const Bookmarks &bookmarks);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showThumbnail(QLabel *label, const QImage &image);
    void showNoCover(QLabel *label);

    QList<QLabel *> m_pages;
    QList<QLabel *> m_images;
    QSize m_thumbnailSize;
    int m_lastPage = 0;
};
