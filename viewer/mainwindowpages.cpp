// Writing pages of the open comic to a folder: the shown page as the reader
// sees it (filters applied), or the pages' stored bytes unchanged.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
#include "pageview/viewer.h"
#include "render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QStringList>

namespace Tessary {

namespace {

// 0-based pages as the reader counts them, joined: {2, 3} -> "3-4".
QString joinPageNumbers(const QList<int> &pages)
{
    QStringList numbers;
    for (int page : pages)
        numbers << QString::number(page + 1);
    return numbers.join(QLatin1Char('-'));
}

// The file suffix of a page's stored bytes: their own format, JPEG named
// "jpg" (also when the format cannot be told).
QString rawPageSuffix(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    if (format == QLatin1String("jpeg") || format.isEmpty())
        format = QStringLiteral("jpg");
    return format;
}

} // namespace

QString MainWindowViewer::pageFileBaseName() const
{
    const QFileInfo info(m_currentComicPath);
    const QString name = info.isDir() ? info.fileName() : info.completeBaseName();
    return name.isEmpty() ? QStringLiteral("page") : name;
}

void MainWindowViewer::saveImage()
{
    const QString caption = tr("Save current page");
    const QString folder = choosePageFolder(caption, QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY"));
    if (folder.isEmpty())
        return;
    settings->setValue(QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY"), folder);

    ContinuousViewModel *model = viewer->continuousViewModel();
    const bool continuousPages = viewer->isContinuous() && model && model->pageCount() > 0;
    const QList<int> pages = continuousPages ? QList<int> { model->currentPage() } : viewer->visiblePageIndices();
    const QString path
            = QDir(folder).filePath(QStringLiteral("%1-%2.jpg").arg(pageFileBaseName(), joinPageNumbers(pages)));

    QPixmap image;
    if (continuousPages) {
        if (const QImage *decoded = viewer->continuousPageProvider()->imageForPage(model->currentPage()))
            image = QPixmap::fromImage(*decoded);
    } else if (!viewer->isShowingPage() || viewer->currentPixmapPages() != pages) {
        // The pixmap kept while the next page loads, or while a spread waits
        // for its second page, holds the previous pages: saved now, it would
        // go out under the new pages' name.
    } else if (const QPixmap *page = viewer->currentPagePixmap(); page && !page->isNull()) {
        image = *page;
    } else if (QLabel *label = viewer->pageLabel()) {
        image = label->pixmap();
    }
    if (image.isNull()) {
        QMessageBox::warning(this, caption, tr("The current page is not ready. Please try again later."));
        return;
    }
    if (QFileInfo::exists(path)
        && QMessageBox::question(this, tr("Overwrite file?"),
                                 tr("The file already exists. Do you want to overwrite it?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
        return;
    if (!image.save(path))
        QMessageBox::warning(this, caption, tr("The current page could not be saved."));
}

void MainWindowViewer::extractPages()
{
    const QString caption = tr("Extract page(s)");
    const QString folder = choosePageFolder(caption, QStringLiteral("EXTRACT_PAGE_DIRECTORY"));
    if (folder.isEmpty())
        return;
    settings->setValue(QStringLiteral("EXTRACT_PAGE_DIRECTORY"), folder);

    struct PageFile
    {
        QByteArray bytes;
        QString path;
    };
    QList<PageFile> files;
    bool someExist = false;
    const QString base = pageFileBaseName();
    for (int index : viewer->visiblePageIndices()) {
        const QByteArray bytes = viewer->pageBuffer()->getRawPage(index);
        // All or nothing: a page whose bytes have not arrived stops the command.
        if (bytes.isEmpty()) {
            QMessageBox::warning(this, caption, tr("The selected pages are not ready. Please try again later."));
            return;
        }
        const QString path = QDir(folder).filePath(
                QStringLiteral("%1-%2.%3").arg(base, QString::number(index + 1), rawPageSuffix(bytes)));
        someExist = someExist || QFileInfo::exists(path);
        files.append({ bytes, path });
    }
    if (files.isEmpty()) {
        QMessageBox::warning(this, caption, tr("The current page could not be extracted."));
        return;
    }
    if (someExist
        && QMessageBox::question(this, tr("Overwrite files?"),
                                 tr("Some files already exist. Do you want to overwrite them?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
        return;

    bool failed = false;
    for (const PageFile &file : std::as_const(files)) {
        QFile out(file.path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.bytes) != file.bytes.size())
            failed = true;
    }
    if (failed)
        QMessageBox::warning(this, caption, tr("Some pages could not be extracted."));
}

} // namespace Tessary
