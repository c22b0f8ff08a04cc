/*
 * Lays out pairs of text and image labels, fills them from a Bookmarks record and turns a click on
 * an image into goToPage. The lists m_pages and m_images share one slot index, with the latest
 * page in slot 0. setBookmarks writes each bookmark's page number into its text label, and
 * eventFilter reads it back from there, so the label text is also the stored state. A click that
 * sends a page closes the dialog, and hiding it by any route releases its native window.
 */
#include "bookmarksdialog.h"

#include "comic/bookmarks.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The images live in this static library; without this the linker may drop
// them from a program that never names them.
static void initDialogImages()
{
    // The macro has to be expanded outside any namespace, so this function cannot move into the
    // one below.
    Q_INIT_RESOURCE(dialog_images);
}

namespace {

int screenHeightFor(QWidget *parent)
{
    // Prefers the screen showing the parent's window, then the first screen; 600 serves when there
    // is none.
    QScreen *screen = nullptr;
    if (parent && parent->window())
        screen = parent->window()->screen();
    if (!screen)
        screen = QGuiApplication::screens().value(0);
    return screen ? screen->size().height() : 600;
}

} // namespace

QSize BookmarksDialog::thumbnailSizeFor(int screenHeight)
{
    const int height = int(screenHeight * 0.5);
    // The width comes from the already truncated height: a screen 1050 high gives 525, then 341.25
    // cut to 341.
    const int width = int(height * 0.65);
    return { width, height };
}

BookmarksDialog::BookmarksDialog(QWidget *parent)
    : QDialog(parent)
{
    initDialogImages();
    setModal(true);
    setWindowTitle(tr("Bookmarks"));
    // Must be set before the loop, which fixes the image labels to this size, and before
    // showNoCover scales to it.
    m_thumbnailSize = thumbnailSizeFor(screenHeightFor(parent));

    auto *bookmarksGrid = new QGridLayout;
    auto *latestGrid = new QGridLayout;
    // Runs up to and including maxBookmarks, since slot 0 is extra. Both lists are appended in the
    // same pass, which keeps their indexes equal.
    for (int i = 0; i <= Bookmarks::maxBookmarks; ++i) {
        auto *text = new QLabel(i == 0 ? tr("Latest Page") : QStringLiteral("-"), this);
        text->setStyleSheet(QStringLiteral("QLabel {color:white;}"));
        auto *image = new QLabel(this);
        image->setFixedSize(m_thumbnailSize);
        image->setScaledContents(false);
        // A QLabel has no clicked signal, so presses on the images are caught in eventFilter.
        image->installEventFilter(this);
        image->setAccessibleName(i == 0 ? tr("Latest page thumbnail") : tr("Bookmark %1 thumbnail").arg(i));
        m_pages.append(text);
        m_images.append(image);
        QGridLayout *grid = i == 0 ? latestGrid : bookmarksGrid;
        const int column = i == 0 ? 0 : i - 1;
        grid->addWidget(text, 0, column, Qt::AlignCenter);
        grid->addWidget(image, 1, column, Qt::AlignCenter);
    }

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto *row = new QHBoxLayout;
    row->addLayout(bookmarksGrid);
    row->addWidget(separator);
    row->addLayout(latestGrid);

    auto *label = new QLabel(QStringLiteral("<font color=\"#FFFFFF\">") + tr("Click on any image to go to the bookmark")
                                     + QStringLiteral("</font>"),
                             this);
    label->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);

    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x454545));
    setPalette(palette);
    setAutoFillBackground(true);

    for (QLabel *image : std::as_const(m_images))
        showNoCover(image);
}

void BookmarksDialog::showNoCover(QLabel *label)
{
    label->setPixmap(QPixmap(QStringLiteral(":/images/notCover.png"))
                             .scaled(m_thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
}

void BookmarksDialog::showThumbnail(QLabel *label, const QImage &image)
{
    const QPixmap pixmap = QPixmap::fromImage(image);
    // Without image data the slot shows a text instead; setText also removes a pixmap left from an
    // earlier call.
    if (pixmap.isNull()) {
        label->setText(tr("Loading..."));
        label->setAlignment(Qt::AlignCenter);
        return;
    }
    label->setPixmap(pixmap.scaled(m_thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
}

void BookmarksDialog::setBookmarks(const Bookmarks &bookmarks)
{
    // Kept for eventFilter, as slot 0's label holds a title and no page number to read back.
    m_lastPage = bookmarks.lastPage();
    if (m_lastPage <= 0)
        showNoCover(m_images[0]);
    else
        showThumbnail(m_images[0], bookmarks.lastPageImage());

    const QList<int> bookmarked = bookmarks.bookmarkPages();
    int slot = 1;
    for (int page : bookmarked) {
        if (slot > Bookmarks::maxBookmarks)
            break;
        // The number must stay a plain decimal that eventFilter can parse: page 4 is written as
        // "5", and a click on it sends 5 - 1 = 4.
        m_pages[slot]->setText(QString::number(page + 1));
        showThumbnail(m_images[slot], bookmarks.bookmarkImage(page));
        ++slot;
    }
    // Clears slots that an earlier call may have filled. The "-" does not parse as a number, so
    // clicking an empty slot neither sends a page nor closes the dialog.
    for (; slot <= Bookmarks::maxBookmarks; ++slot) {
        m_pages[slot]->setText(QStringLiteral("-"));
        showNoCover(m_images[slot]);
    }
}

bool BookmarksDialog::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast pointer is only compared with the list entries; an object that is not one of
        // the images gives -1 and goes on to the base class.
        const int slot = m_images.indexOf(static_cast<QLabel *>(obj));
        if (slot == 0) {
            emit goToPage(uint(m_lastPage));
            close();
            event->accept();
        } else if (slot > 0) {
            bool ok = false;
            const int page = m_pages[slot]->text().toInt(&ok, 10);
            if (ok) {
                emit goToPage(uint(page - 1));
                close();
            }
            event->accept();
        }
    }
    return QDialog::eventFilter(obj, event);
}

void BookmarksDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_M)
        hide();
    // The base class is not called, so QDialog never sees Escape or Enter, and accepting the event
    // keeps it from passing to the parent widget.
    event->accept();
}

void BookmarksDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A closed dialog keeps its native window, and assistive tools go on
    // listing it among the program's windows: it is given back once the
    // dialog is hidden, and made anew when it is shown again. A hide that
    // comes with the parent window (minimised) keeps it.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the dialog may have been shown anew before the timer fired.
        // isHidden is true only for a widget hidden itself, not one hidden along with its parent.
        // With this as the timer's context, the call is dropped if the dialog is deleted first.
        if (isHidden() && windowHandle())
            destroy();
    });
}
