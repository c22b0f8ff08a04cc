/*
 * Builds the page for picking a library comic by hand and keeps its folder tree, comic list and
 * search field in step. setFolders, setDifferenceColor and, where wanted, restrictToFolder prepare
 * the page; showEntry then stores the entry and opens a folder. Folder displays and searches both
 * end in fillComicList, which keeps the comics in m_comics and puts their positions into the
 * cells. chooseSelectedComic turns such a position back into a comic and emits it, so m_comics and
 * the rows must change together.
 */
#include "cbl/cblfindcomicpage.h"

#include "cbl/cblentrydetail.h"
#include "cbl/cblimportmodel.h"
#include "cbl/cblimportstatus.h"
#include "cbl/cblmatchkeys.h"
#include "db/dbhelper.h"
#include "db/issuenumber.h"
#include "db/ownedconnection.h"
#include "gui/widgets/clearbutton.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {

QPushButton *pageButton(const QString &text, QWidget *parent)
{
    // Inside a QDialog a push button is auto-default, so Enter typed in the search field could
    // click it. Turning that off keeps Enter from leaving the page or choosing a comic.
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds all widgets in both modes and hides those that mode 1 has no use for, so the other
// methods can use every pointer without asking for the mode. The signals are connected last, once
// the selection models exist; setting a model on a view creates its selection model.
CblFindComicPage::CblFindComicPage(const QString &libraryPath, int mode, QWidget *)
    : m_libraryPath(libraryPath)
    , m_mode(mode)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    m_back = pageButton(tr("‹ All entries"), this);
    m_back->setAccessibleName(tr("All entries"));
    top->addWidget(m_back);
    top->addSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::RichText);
    m_title->setObjectName(QStringLiteral("entryTitle"));
    m_problemLine = new QLabel(this);
    m_problemLine->setObjectName(QStringLiteral("problemLine"));
    titles->addWidget(m_title);
    titles->addWidget(m_problemLine);
    top->addLayout(titles, 1);
    m_previous = pageButton(QStringLiteral("‹"), this);
    m_previous->setToolTip(tr("Previous problem"));
    m_previous->setAccessibleName(tr("Previous problem"));
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("problemPosition"));
    m_next = pageButton(QStringLiteral("›"), this);
    m_next->setToolTip(tr("Next problem"));
    m_next->setAccessibleName(tr("Next problem"));
    // The arrow buttons hold a single character, so their width is tied to their height: a height
    // hint of 24 gives a width of 36.
    m_previous->setFixedWidth(m_previous->sizeHint().height() * 3 / 2);
    m_next->setFixedWidth(m_next->sizeHint().height() * 3 / 2);
    top->addWidget(m_previous);
    top->addWidget(m_position);
    top->addWidget(m_next);
    layout->addLayout(top);

    auto *splitter = new QSplitter(this);
    m_folderModel = new QStandardItemModel(this);
    m_folderModel->setHorizontalHeaderLabels({ tr("Folders") });
    m_folderTree = new QTreeView(splitter);
    m_folderTree->setModel(m_folderModel);
    m_folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_folderTree->setAccessibleName(tr("Folders"));
    auto *pane = new QWidget(splitter);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    auto *headingRow = new QHBoxLayout;
    m_heading = new QLabel(pane);
    m_heading->setTextFormat(Qt::RichText);
    m_heading->setObjectName(QStringLiteral("shownComics"));
    m_search = new QLineEdit(pane);
    m_search->setPlaceholderText(tr("Search the whole library"));
    enableClearButton(m_search);
    m_search->setMinimumWidth(260);
    m_search->setAccessibleName(tr("Search"));
    headingRow->addWidget(m_heading, 1);
    headingRow->addWidget(m_search);
    paneLayout->addLayout(headingRow);
    m_comicModel = new QStandardItemModel(this);
    m_comicModel->setHorizontalHeaderLabels({ tr("File"), tr("Series"), tr("No."), tr("Volume"), tr("Year") });
    m_comicList = new QTreeView(pane);
    m_comicList->setModel(m_comicModel);
    m_comicList->setRootIsDecorated(false);
    m_comicList->setUniformRowHeights(true);
    m_comicList->setAlternatingRowColors(true);
    m_comicList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_comicList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_comicList->setAccessibleName(tr("Comics"));
    // The model is set before this point because a header section can be given a resize mode only
    // once the model has supplied the columns.
    m_comicList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_comicList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_comicList->header()->setStretchLastSection(false);
    paneLayout->addWidget(m_comicList, 1);
    splitter->addWidget(m_folderTree);
    splitter->addWidget(pane);
    // The stretch factor goes to the comic pane, so extra window width widens the list while the
    // folder tree stays near its 240 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 240, 700 });
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    m_goToNext = new QCheckBox(tr("Go to the next problem after I choose"), this);
    m_goToNext->setChecked(true);
    bottom->addWidget(m_goToNext);
    bottom->addStretch();
    // Mode 1 has no visible back button, so Cancel sends the same backRequested signal in its
    // place.
    if (m_mode == 1) {
        QPushButton *cancel = pageButton(tr("Cancel"), this);
        connect(cancel, &QPushButton::clicked, this, &CblFindComicPage::backRequested);
        bottom->addWidget(cancel);
    }
    m_use = pageButton(tr("Use this comic"), this);
    m_use->setEnabled(false);
    bottom->addWidget(m_use);
    layout->addLayout(bottom);

    if (m_mode == 1) {
        m_back->hide();
        m_previous->hide();
        m_next->hide();
        m_position->hide();
        m_goToNext->hide();
    }

    m_searchTimer = new QTimer(this);
    // Each edit restarts the single-shot timer, so a search runs 300 ms after the last keystroke
    // and not once per letter.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &CblFindComicPage::runSearch);
    // textEdited is sent for typing but not for text set by code, so clearing the field from
    // showEntry or from the folder tree does not start a search.
    connect(m_search, &QLineEdit::textEdited, m_searchTimer, qOverload<>(&QTimer::start));
    // textChanged is also sent for changes made by code. An emptied field therefore returns to the
    // folder's comics at once, and stopping the timer drops a search that was still waiting.
    // Clearing a field that is already empty sends nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            m_searchTimer->stop();
            showCurrentFolder();
        }
    });
    connect(m_back, &QPushButton::clicked, this, &CblFindComicPage::backRequested);
    connect(m_previous, &QPushButton::clicked, this, &CblFindComicPage::previousProblemRequested);
    connect(m_next, &QPushButton::clicked, this, &CblFindComicPage::nextProblemRequested);
    // An invalid index arrives when the current folder is unset, as showEntry does for an unknown
    // path; the list is then left to the caller. For a real folder the search text is cleared
    // first, which also stops a waiting search that would otherwise replace the folder's comics a
    // moment later.
    connect(m_folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                m_search->clear();
                showFolderComics(current.data(folderIdRole).toULongLong());
            });
    connect(m_comicList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_use->setEnabled(m_comicList->selectionModel()->hasSelection()); });
    connect(m_comicList, &QTreeView::doubleClicked, this, &CblFindComicPage::chooseSelectedComic);
    connect(m_use, &QPushButton::clicked, this, &CblFindComicPage::chooseSelectedComic);
}

void CblFindComicPage::setFolders(const QList<CblFolderRow> &folders)
{
    // removeRows deletes the items, so the pointers in m_folderItems have to be dropped with them.
    m_folderModel->removeRows(0, m_folderModel->rowCount());
    m_folderItems.clear();
    m_folderIds.clear();
    QList<QStandardItem *> items;
    items.reserve(folders.size());
    // The rows may name a child before its parent, so this first pass creates every item and the
    // second one links them. Linking in a single pass would leave such a child at the top level.
    for (const CblFolderRow &folder : folders) {
        auto *item = new QStandardItem(folder.name);
        item->setData(folder.id, folderIdRole);
        m_folderItems.insert(folder.id, item);
        m_folderIds.insert(folder.path, folder.id);
        items.append(item);
    }
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // A parent id without a row, such as that of the library root, yields null, and the folder
        // goes to the top level. Siblings keep the order of the given list.
        QStandardItem *parent = m_folderItems.value(folders.at(i).parentId);
        // A folder that names itself as its parent would be lost from the tree.
        if (parent && parent != items.at(i))
            parent->appendRow(items.at(i));
        else
            m_folderModel->appendRow(items.at(i));
    }
}

void CblFindComicPage::setDifferenceColor(const QColor &color)
{
    // The colour is used by fillComicList for rows it adds later; rows already listed keep theirs.
    // Call this before showEntry. For the style sheet the colour is written as hex, so QColor(178,
    // 107, 0) becomes "#b26b00".
    m_differenceColor = color;
    m_problemLine->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void CblFindComicPage::restrictToFolder(quint64 folderId)
{
    // From here on showEntry ignores its folder path, and runSearch passes this id along with the
    // text. Nothing on the page lifts the restriction again.
    m_folderRestriction = folderId;
    m_folderTree->hide();
    m_problemLine->hide();
    m_search->setPlaceholderText(tr("Search in this folder"));
}

void CblFindComicPage::showEntry(const CblImportEntry &entry, int row, int rowCount, int status,
                                 const QString &folderPath, int problemIndex, int problemCount, bool canGoToPrevious,
                                 bool canGoToNext)
{
    // The entry is stored before anything is listed because fillComicList compares each comic with
    // its book.
    m_entry = entry;
    // The title label shows rich text, so text from the book is escaped; a series containing "<"
    // or "&" would otherwise be read as markup.
    QString title = QStringLiteral("<b>") + cblBookLabel(entry.book).toHtmlEscaped() + QStringLiteral("</b>");
    const QString volume = volumeDescription(entry.book);
    if (!volume.isEmpty())
        title += QStringLiteral(" (") + volume.toHtmlEscaped() + u')';
    // The row counts from 0 and is shown from 1: row 2 of 40 reads "Entry 3 of 40", followed by
    // the book.
    if (m_mode == 0)
        title = tr("Entry %1 of %2").arg(row + 1).arg(rowCount) + QStringLiteral(" · ") + title;
    m_title->setText(title);

    // Mode 1 uses the missing text whatever the status is.
    if (m_mode == 1 || status == CblMissing)
        m_problemLine->setText(tr("Missing: no comic found. Browse or search the library."));
    else if (status == CblAmbiguous)
        m_problemLine->setText(tr("Ambiguous: %n possible comic(s). Browse or search the library.", nullptr,
                                  int(entry.result.candidates.size())));
    else
        m_problemLine->setText(tr("Browse or search the library to choose another comic."));
    // A negative index means that the shown entry is not itself a problem, so only the number of
    // problems is given. Index 0 of 5 reads "Problem 1 of 5".
    m_position->setText(problemIndex >= 0 ? tr("Problem %1 of %2").arg(problemIndex + 1).arg(problemCount)
                                          : tr("%n problem(s)", nullptr, problemCount));
    m_previous->setEnabled(canGoToPrevious);
    m_next->setEnabled(canGoToNext);
    m_search->clear();

    if (m_folderRestriction) {
        showFolderComics(*m_folderRestriction);
        return;
    }
    // The contains check keeps an unknown path apart from a known one, since value() alone would
    // return id 0 for it.
    QStandardItem *item
            = m_folderIds.contains(folderPath) ? m_folderItems.value(m_folderIds.value(folderPath)) : nullptr;
    if (!item) {
        // Without a folder the tree's current index is unset too; otherwise the tree would mark
        // the previous entry's folder beside an empty list.
        m_folderTree->setCurrentIndex(QModelIndex());
        m_heading->setText(tr("Library"));
        fillComicList({});
        return;
    }
    const QModelIndex index = item->index();
    // scrollTo also expands the collapsed parents of the folder, so a nested one becomes visible.
    m_folderTree->scrollTo(index);
    // Setting the index that is already current emits no currentChanged. When two entries in a row
    // suggest the same folder, the list is therefore filled directly, as its colours depend on the
    // new entry's book.
    if (m_folderTree->currentIndex() == index)
        showFolderComics(index.data(folderIdRole).toULongLong());
    else
        m_folderTree->setCurrentIndex(index);
}

// Walks from the folder up to the top level and puts each name in front, giving "Library / A /
// <b>B</b>" for folder B inside A. An id that setFolders did not supply gives the plain library
// name. Names are escaped because the heading shows rich text.
QString CblFindComicPage::folderHeading(quint64 folderId) const
{
    const QStandardItem *item = m_folderItems.value(folderId);
    if (!item)
        return tr("Library");
    QStringList names { QStringLiteral("<b>") + item->text().toHtmlEscaped() + QStringLiteral("</b>") };
    for (const QStandardItem *parent = item->parent(); parent; parent = parent->parent())
        names.prepend(parent->text().toHtmlEscaped());
    names.prepend(tr("Library").toHtmlEscaped());
    return names.join(QStringLiteral(" / "));
}

void CblFindComicPage::showFolderComics(quint64 folderId)
{
    m_heading->setText(folderHeading(folderId));
    QList<ComicDB> comics;
    {
        // The block ends the connection's life before the list is filled. A library that does not
        // open leaves comics empty, so the list is emptied and does not keep another folder's
        // comics.
        OwnedConnection connection(libraryDataFolderPath(m_libraryPath));
        if (connection.db().isOpen())
            comics = DBHelper::getComicsFromParentAsItems(folderId, connection.db(), true);
    }
    fillComicList(comics);
}

void CblFindComicPage::showCurrentFolder()
{
    // With a restriction the hidden tree's current index plays no part. Without one, and with no
    // current folder, the list stays as it is.
    if (m_folderRestriction) {
        showFolderComics(*m_folderRestriction);
        return;
    }
    const QModelIndex current = m_folderTree->currentIndex();
    if (current.isValid())
        showFolderComics(current.data(folderIdRole).toULongLong());
}

void CblFindComicPage::runSearch()
{
    // A field holding only spaces is not empty for the textChanged handler, so the timer can still
    // fire; the trimmed text stops it here.
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return;
    QList<ComicDB> comics;
    {
        OwnedConnection connection(libraryDataFolderPath(m_libraryPath));
        if (connection.db().isOpen()) {
            try {
                std::optional<qulonglong> folder;
                if (m_folderRestriction)
                    folder = *m_folderRestriction;
                // At most searchLimit comics, 500, are asked for. The folder stays unset when the
                // page is not restricted.
                QSqlQuery query = DBHelper::comicsSearchQuery(connection.db(), text, searchLimit, folder);
                comics = DBHelper::readComicsOfQuery(query);
            } catch (const std::exception &error) {
                // Text the search language refuses leaves the list as it was.
                QLOG_DEBUG() << "Search text not accepted:" << error.what();
                // Returning here skips the heading as well, so it goes on describing the rows
                // still shown. Half-typed search text can get this far.
                return;
            }
        }
    }
    m_heading->setText(tr("Search results"));
    fillComicList(comics);
}

void CblFindComicPage::fillComicList(const QList<ComicDB> &comics)
{
    // The positions written into the cells below are indexes into this list, so it is replaced
    // together with the rows.
    m_comics = comics;
    m_comicModel->removeRows(0, m_comicModel->rowCount());
    m_use->setEnabled(false);
    const CblBook &book = m_entry.book;
    const int year = bookYear(book);
    for (qsizetype position = 0; position < m_comics.size(); ++position) {
        const CblLibraryComic comic = cblLibraryComicFromComic(m_comics.at(position));
        const int comicYear = yearOfLibraryDate(comic.date);
        const QStringList texts = { m_comics.at(position).name, comic.series, comic.number, comic.volume,
                                    comicYear > 0 ? QString::number(comicYear) : QString() };
        // One flag per column, in the order of the headers. The file name has no counterpart in
        // the book and is not marked. Numbers are compared in normalized form and only when both
        // are present, and years only when both are above 0: a book of 2011 marks a comic of 2012,
        // but not one without a year.
        const bool differs[] = { false, valuesDiffer(book.series, comic.series),
                                 !book.number.trimmed().isEmpty() && !comic.number.trimmed().isEmpty()
                                         && normalizedNumber(book.number) != normalizedNumber(comic.number),
                                 valuesDiffer(book.volume, volumeOrSeriesYear(comic)),
                                 year > 0 && comicYear > 0 && year != comicYear };
        QList<QStandardItem *> cells;
        for (int column = 0; column < 5; ++column) {
            auto *cell = new QStandardItem(texts.at(column));
            // Every cell carries the position, so it can be read from whichever column an index
            // points to.
            cell->setData(qlonglong(position), comicPositionRole);
            // Until setDifferenceColor has been called the colour is invalid, and differing values
            // keep the normal text colour.
            if (differs[column] && m_differenceColor.isValid())
                cell->setForeground(m_differenceColor);
            cells.append(cell);
        }
        m_comicModel->appendRow(cells);
    }
    QHeaderView *header = m_comicList->header();
    // This fits the columns to the new rows once, whatever their resize mode. File and Series are
    // then set to stretch again, so they share the width the three narrow columns leave.
    header->resizeSections(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
}

void CblFindComicPage::chooseSelectedComic()
{
    const QModelIndexList selected = m_comicList->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The position is checked against m_comics before it is used as an index. The comic is taken
    // from that list, not put together from the cell texts, because the cells lack its id, path
    // and hash.
    const qlonglong position = selected.first().data(comicPositionRole).toLongLong();
    if (position < 0 || position >= m_comics.size())
        return;
    // In mode 1 the check box is hidden but still checked, so the flag is true there and the
    // receiver has to ignore it if it has no next problem.
    emit comicChosen(cblLibraryComicFromComic(m_comics.at(position)), m_goToNext->isChecked());
}
