/*
 * Runs the import of one or more CBL files, or the matching of an existing list's entries, through
 * a stack of three pages: status, entries and find comic. Loading happens on a worker thread and
 * ends in showLoadedFile, which fills the models or shows an error. The user's choices live in
 * m_model, while m_loaded holds the file they belong to and is empty during a load and after an
 * error. After an import or a skip the dialog loads the next file, or accepts when none is left.
 */
#include "cbl/cblimportdialog.h"

#include "cbl/cblentriesview.h"
#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimport.h"
#include "cbl/cblimportfiltermodel.h"
#include "cbl/cblimportmodel.h"
#include "db/ownedconnection.h"
#include "util/librarypaths.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

QPushButton *dialogButton(const QString &text, QWidget *parent)
{
    // Keeps Enter in the name, filter or search field from clicking a button of the dialog, which
    // could start an import.
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CblImportDialog::CblImportDialog(const QStringList &filePaths, const QString &libraryPath, QWidget *parent)
    : QDialog(parent)
    , m_paths(filePaths)
    , m_libraryPath(libraryPath)
{
    // The widgets have to exist first, as starting a load already sets the status text and
    // disables buttons.
    buildWidgets();
    loadCurrentFile();
}

CblImportDialog::CblImportDialog(const QString &listName, const QList<CblListEntry> &entries,
                                 const QString &libraryPath, QWidget *parent)
    : QDialog(parent)
    , m_rematch(true)
    , m_listName(listName)
    , m_listEntries(entries)
    , m_libraryPath(libraryPath)
{
    // Both modes share one set of widgets. Here the list already has its name and there is no next
    // file, so the name row, the clash notice and Skip are hidden, and the import button becomes
    // Apply.
    buildWidgets();
    setWindowTitle(tr("Match to library comics — %1").arg(m_listName));
    m_nameRow->hide();
    m_nameClash->hide();
    m_skip->hide();
    m_import->setText(tr("Apply"));
    loadListEntries();
}

void CblImportDialog::buildWidgets()
{
    m_model = new CblImportModel(this);
    m_filterModel = new CblImportFilterModel(this);
    // The filter model sits on top of the full model, so a filter hides rows from the view while
    // counts and choices go on working with all entries.
    m_filterModel->setSourceModel(m_model);

    m_pages = new QStackedWidget(this);
    // The status page is added first and so has index 0, which the loading and error code passes
    // to setCurrentIndex. Adding a page before it would break those calls.
    auto *statusPage = new QWidget(m_pages);
    auto *statusLayout = new QVBoxLayout(statusPage);
    m_status = new QLabel(statusPage);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("status"));
    statusLayout->addWidget(m_status, 0, Qt::AlignCenter);
    m_pages->addWidget(statusPage);
    m_entriesPage = createEntriesPage();
    m_pages->addWidget(m_entriesPage);
    m_findPage = new CblFindComicPage(m_libraryPath, 0);
    // The page is created without a parent; adding it to the stack makes the stack its owner.
    m_pages->addWidget(m_findPage);

    m_bottomBar = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel(m_bottomBar);
    m_count->setObjectName(QStringLiteral("entryCount"));
    m_close = dialogButton(tr("Close"), m_bottomBar);
    m_skip = dialogButton(tr("Skip"), m_bottomBar);
    m_import = dialogButton(tr("Import"), m_bottomBar);
    bottom->addWidget(m_count);
    bottom->addStretch();
    bottom->addWidget(m_close);
    bottom->addWidget(m_skip);
    bottom->addWidget(m_import);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_bottomBar);
    resize(1000, 700);

    // Files imported earlier in this run are already committed, so closing the dialog does not
    // take them back.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_skip, &QPushButton::clicked, this, &CblImportDialog::nextFileOrAccept);
    // The button serves both modes, and m_rematch is read at the click because the second
    // constructor sets the same button up as Apply.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_rematch)
            applyChanges();
        else
            importCurrentFile();
    });
    connect(m_findPage, &CblFindComicPage::backRequested, this, &CblImportDialog::showEntries);
    connect(m_findPage, &CblFindComicPage::previousProblemRequested, this, [this] { goToProblem(false); });
    connect(m_findPage, &CblFindComicPage::nextProblemRequested, this, [this] { goToProblem(true); });
    connect(m_findPage, &CblFindComicPage::comicChosen, this, [this](const CblLibraryComic &comic, bool goToNext) {
        // The choice is stored in the model before the next problem is looked up, so the lookup
        // sees this entry in its new state. m_findRow names the entry the find page was opened
        // for.
        m_model->choose(m_findRow, CblCandidate(comic));
        if (goToNext && problemRow(true))
            goToProblem(true);
        else
            showEntries();
    });
    connect(m_model, &CblImportModel::dataChanged, this, &CblImportDialog::updateCounts);
    connect(m_model, &CblImportModel::dataChanged, this, &CblImportDialog::refreshOpenDetails);
}

QString CblImportDialog::currentFileName() const
{
    // value() gives an empty path when the index is out of range, and the name is then empty.
    return QFileInfo(m_paths.value(m_current)).fileName();
}

void CblImportDialog::loadCurrentFile()
{
    // Dropping the old file and disabling Import keeps the previous list from being written under
    // the new file's title while the load runs.
    m_loaded.reset();
    m_findRow = -1;
    updateTitle();
    m_status->setText(tr("Matching the books of %1 with your library...").arg(currentFileName()));
    m_pages->setCurrentIndex(0);
    m_bottomBar->show();
    m_import->setEnabled(false);
    m_count->hide();
    m_skip->setEnabled(false);

    // The job captures copies because it runs on another thread, where it must not touch members
    // of the dialog; the dialog may even be gone before it ends.
    const QString path = m_paths.value(m_current);
    const QString libraryPath = m_libraryPath;
    startLoad([path, libraryPath] { return loadCblImportFile(path, libraryPath); });
}

void CblImportDialog::loadListEntries()
{
    m_loaded.reset();
    m_findRow = -1;
    m_status->setText(tr("Matching the entries of %1 with your library...").arg(m_listName));
    m_pages->setCurrentIndex(0);
    m_bottomBar->show();
    m_import->setEnabled(false);
    m_count->hide();
    // The entries are copied for the same reason as the path in loadCurrentFile: the worker must
    // not depend on the dialog.
    const QList<CblListEntry> entries = m_listEntries;
    const QString libraryPath = m_libraryPath;
    startLoad([entries, libraryPath] { return loadListImportFile(entries, libraryPath); });
}

void CblImportDialog::startLoad(const std::function<CblImportFile()> &job)
{
    // The result is owned jointly by the worker and the finished handler, so it outlives the
    // dialog if need be. No lock is needed, since the handler reads it only after the job has
    // ended.
    auto result = std::make_shared<CblImportFile>();
    QThread *thread = QThread::create([result, job] { *result = job(); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Queued to the GUI thread through the dialog; closing the dialog during a
    // load drops this connection, and the thread ends and deletes itself.
    connect(thread, &QThread::finished, this, [this, result] { showLoadedFile(*result); });
    thread->start(QThread::InheritPriority);
}

void CblImportDialog::showLoadedFile(const CblImportFile &file)
{
    // Skip is enabled before the errors are looked at, so that a file that cannot be read does not
    // hold up the ones after it.
    m_skip->setEnabled(true);
    if (file.error) {
        switch (file.error->kind) {
        case CblReadError::CannotOpen:
            showStatus(tr("The file cannot be opened."));
            break;
        case CblReadError::Damaged:
            showStatus(tr("The file is damaged (line %1, column %2).").arg(file.error->line).arg(file.error->column));
            break;
        default:
            showStatus(tr("The file is not a reading list."));
            break;
        }
        // m_loaded was reset when the load began and stays empty here, so there is nothing to
        // import after an error.
        return;
    }
    if (file.libraryUnreadable) {
        showStatus(tr("The library cannot be read."));
        return;
    }
    m_loaded = file;
    // Picks the amber that stands out from the background: a white base has lightness 255 and gets
    // the dark tone, a base of 127 or less the bright one.
    m_amber = palette().color(QPalette::Base).lightness() > 127 ? QColor(178, 107, 0) : QColor(224, 160, 48);
    // The colours are handed out before folders and entries are filled in, because the find page
    // colours its cells at the time it lists them.
    m_model->setWarningColor(m_amber);
    m_findPage->setDifferenceColor(m_amber);
    m_nameClash->setStyleSheet(QStringLiteral("color: %1;").arg(m_amber.name()));
    m_findPage->setFolders(m_loaded->folders);
    m_model->setEntries(m_loaded->entries);
    m_filter->clear();
    // The filter text, the checked button and the status filter are reset together, so the new
    // file starts with all entries shown and the controls agree with the model. Button 4 stands
    // for all entries.
    m_filters->button(4)->setChecked(true);
    m_filterModel->setStatusFilter(std::nullopt);
    updateCounts();
    // Matching an existing list has no file to take a name from, and its name row is hidden.
    if (!m_rematch) {
        m_name->setText(cblListName(m_loaded->readingList, m_loaded->path));
        updateNameClash();
    }
    showEntries();
    m_import->setEnabled(true);
    m_count->show();
}

void CblImportDialog::showStatus(const QString &text)
{
    // Import is disabled because the status page means that nothing is loaded that could be
    // written.
    m_status->setText(text);
    m_pages->setCurrentIndex(0);
    m_bottomBar->show();
    m_import->setEnabled(false);
    m_count->hide();
}

void CblImportDialog::updateTitle()
{
    if (m_rematch)
        return;
    if (m_paths.size() == 1)
        setWindowTitle(tr("Import reading lists — %1").arg(currentFileName()));
    else
        setWindowTitle(tr("Import reading lists — %1 (%2 of %3)")
                               .arg(currentFileName())
                               .arg(m_current + 1)
                               .arg(m_paths.size()));
    // On the last file Skip would do no more than end the dialog, which Close already offers, so
    // it is hidden.
    m_skip->setVisible(hasNextFile());
}

void CblImportDialog::updateCounts()
{
    // The ids 0 to 3 of the filter buttons are also the status values passed to countWithStatus,
    // and 4 stands for all entries. Button ids and status values have to change together.
    const int total = int(m_model->entries().size());
    m_filters->button(4)->setText(tr("All (%1)").arg(total));
    m_filters->button(0)->setText(tr("Matched (%1)").arg(m_model->countWithStatus(0)));
    m_filters->button(1)->setText(tr("Ambiguous (%1)").arg(m_model->countWithStatus(1)));
    m_filters->button(2)->setText(tr("Missing (%1)").arg(m_model->countWithStatus(2)));
    m_filters->button(3)->setText(tr("Changed by you (%1)").arg(m_model->countWithStatus(3)));
    // The total is passed as the count for %n, which also selects the plural form, while %1 is the
    // number of entries with a comic: "7 of 10 have a comic".
    m_count->setText(tr("%1 of %n have a comic", nullptr, total).arg(m_model->countWithComic()));
}

void CblImportDialog::updateNameClash()
{
    const QString name = m_name->text().trimmed();
    // Compares the trimmed name without regard to case, so "alpha " clashes with "Alpha". The
    // result only shows a notice; importCurrentFile goes ahead with such a name.
    const bool clash = !m_rematch && m_loaded
            && std::any_of(m_loaded->listNames.begin(), m_loaded->listNames.end(),
                           [&](const QString &existing) { return existing.compare(name, Qt::CaseInsensitive) == 0; });
    m_nameClash->setVisible(clash);
}

void CblImportDialog::importCurrentFile()
{
    if (!m_loaded)
        return;
    QString name = m_name->text().trimmed();
    // A name field left blank falls back to the name first suggested for the file, so a list is
    // not written without one.
    if (name.isEmpty())
        name = cblListName(m_loaded->readingList, m_loaded->path);
    std::optional<ReadingListId> id;
    {
        // The connection lives only in this block and is gone before the message box starts its
        // own event loop or the next file is loaded.
        OwnedConnection connection(libraryDataFolderPath(m_libraryPath));
        if (connection.isOpen()) {
            QList<std::optional<CblCandidate>> choices;
            choices.reserve(m_model->entries().size());
            // The choices are taken from the full model in its row order, not from the filtered
            // one. importCblReadingList pairs them with the books by position and refuses a
            // different count, so filtered rows would not do.
            for (const CblImportEntry &entry : m_model->entries())
                choices.append(entry.chosen);
            id = importCblReadingList(name, m_loaded->readingList, choices, connection.db());
        }
    }
    // No id means that the library did not open or that the import was rolled back. The dialog
    // stays on the same file with the choices intact, so the user can try again.
    if (!id) {
        QMessageBox box(QMessageBox::Critical, tr("Import reading lists"),
                        tr("The reading list could not be imported. Nothing was written."), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("importFailedMessage"));
        box.exec();
        return;
    }
    // Sent before the dialog moves on, so the receiver hears of each imported list while the
    // dialog is still open.
    emit readingListImported(*id, name);
    nextFileOrAccept();
}

void CblImportDialog::nextFileOrAccept()
{
    if (hasNextFile()) {
        // m_current must be advanced before the load, as loadCurrentFile takes the path and the
        // title from it.
        ++m_current;
        loadCurrentFile();
    } else {
        accept();
    }
}
