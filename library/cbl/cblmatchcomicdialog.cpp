/*
 * Runs a dialog in which one library comic is picked for a given set of metadata. The constructor
 * builds a status page and a find page, then starts a thread that fills a shared LoadedLibrary
 * through loadLibraryForMatching. When the thread finishes, showLoaded either reports the failure
 * on the status page or hands the folders and the book to the find page and switches to it.
 */
#include "cbl/cblmatchcomicdialog.h"

#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimportstatus.h"
#include "cbl/cbllibraryloader.h"
#include "cbl/cblmatcher.h"
#include "cbl/cblwriters.h"

#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

LoadedLibrary loadLibraryForMatching(const CblBook &book, const QString &libraryPath)
{
    LoadedLibrary library;
    std::optional<CblLibrary> loaded = loadCblLibrary(libraryPath, CblLibraryScope::ComicsWithFiles);
    if (!loaded) {
        library.failed = true;
        return library;
    }
    library.folders = std::move(loaded->folders);
    // With no placeholders given, the match can only yield comics. It serves the folder suggestion
    // alone; showLoaded builds a new entry without it.
    const CblMatcher matcher(std::move(loaded->comics), {});
    CblImportEntry entry;
    entry.book = book;
    entry.result = matcher.match(book);
    library.suggestedFolder = suggestedFolderPath(entry, matcher);
    return library;
}

CblMatchComicDialog::CblMatchComicDialog(const DescriptiveComicMetadata &metadata, const QString &libraryPath,
                                         std::optional<qulonglong> folderId, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Match to library comic"));
    resize(960, 600);
    m_status = new QLabel(tr("Loading the library..."), this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("status"));
    // Created without a parent; adding it to the stack below gives it an owner.
    m_page = new CblFindComicPage(libraryPath, 1);
    // Lightness runs from 0 to 255, so a base above 127 counts as a light theme and gets the
    // darker orange.
    m_page->setDifferenceColor(palette().color(QPalette::Base).lightness() > 127 ? QColor(178, 107, 0)
                                                                                 : QColor(224, 160, 48));
    connect(m_page, &CblFindComicPage::backRequested, this, &QDialog::reject);
    connect(m_page, &CblFindComicPage::comicChosen, this, [this](const CblLibraryComic &comic, bool) {
        // Stored before accept(), so that whoever reacts to the dialog closing already finds the
        // comic.
        m_chosenComic = comic;
        accept();
    });
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_status);
    m_pages->addWidget(m_page);
    m_pages->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    const CblBook book = cblBookFromMetadata(metadata);
    // Shared by the worker and the finished handler. The worker writes it before the thread
    // finishes and the handler reads it afterwards, so no lock is needed.
    auto loaded = std::make_shared<LoadedLibrary>();
    QThread *thread
            = QThread::create([loaded, book, libraryPath] { *loaded = loadLibraryForMatching(book, libraryPath); });
    // The thread has no parent and deletes itself once done. Both connections are made before
    // start(), so even a very short load cannot finish unnoticed.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Queued to the dialog's thread, and dropped with the dialog: a loader
    // that outlives it finishes into the shared result alone.
    connect(thread, &QThread::finished, this, [this, loaded, book, folderId] { showLoaded(*loaded, book, folderId); });
    thread->start(QThread::InheritPriority);
}

void CblMatchComicDialog::showLoaded(const LoadedLibrary &library, const CblBook &book,
                                     std::optional<qulonglong> folderId)
{
    // Returning here leaves the status page showing, since the switch to the find page is never
    // reached.
    if (library.failed) {
        m_status->setText(tr("The library cannot be read."));
        return;
    }
    CblImportEntry entry;
    entry.book = book;
    m_page->setFolders(library.folders);
    if (folderId)
        m_page->restrictToFolder(*folderId);
    m_page->showEntry(entry, 0, 1, CblMissing, library.suggestedFolder, -1, 0, false, false);
    m_pages->setCurrentIndex(1);
}
