/*
 * Runs the wizard as one dialog whose stacked pages are switched by showPage() and showLoading(),
 * while m_status notes the step and m_mode how the comics are handled. A search or issue request
 * gets a client of its own, and its reply decides the next page. goNext() acts on the page in
 * view, goBack() and queryTimeOut() on m_status. Replies remember the generation they were started
 * under and are dropped once show() or a rejected close has raised it. The comics and the folder
 * must be set before show(), which resets the run and picks the first page.
 */
#include "comicvinedialog.h"

#include "comicvineclient.h"
#include "responseparser.h"
#include "searchsinglecomic.h"
#include "searchvolume.h"
#include "selectcomic.h"
#include "selectvolume.h"
#include "seriesquestion.h"
#include "sortvolumecomics.h"
#include "titleheader.h"

#include "db/parentfoldername.h"
#include "gui/widgets/busyindicator.h"
#include "log/logger.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A deleted comic still has a path when its last known place was kept; without one, or for another
// kind of record, the result is empty.
QString pathOf(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
        return comic->comic.path;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return deleted->lastKnown ? deleted->lastKnown->second : QString();
    return QString();
}

// The service's own error text of a reply that is no good answer: an error
// by the parser's rule, or any status other than 1 (a rate limit, a filter
// error ...); no value for a good reply.
std::optional<QString> replyError(const QString &json)
{
    // The parser's check goes first, so its description wins over the raw error field when both
    // would report a failure.
    ResponseParser parser;
    parser.loadJSONResponse(json);
    if (parser.hasError())
        return parser.errorDescription();
    // A reply that is no JSON object, or has no status_code, reads as 0 here and so counts as an
    // error, not as an empty result.
    const QJsonObject reply = QJsonDocument::fromJson(json.toUtf8()).object();
    if (reply.value(QStringLiteral("status_code")).toInt() == 1)
        return std::nullopt;
    // Going through QVariant turns a number in the error field into text as well; a missing field
    // gives an empty string and so the fallback words.
    const QString error = reply.value(QStringLiteral("error")).toVariant().toString();
    return error.isEmpty() ? QStringLiteral("Unknown error") : error;
}

QPushButton *wizardButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Builds the pages once for the life of the dialog; a run only switches between them and refills
// them. The widgets are owned by the dialog through Qt parenting, so none is deleted by hand.
ComicVineDialog::ComicVineDialog(QWidget *parent)
    : QDialog(parent)
    , m_runState(std::make_shared<ScraperRunState>())
    , m_titleHeader(new TitleHeader(this))
    , m_skipButton(wizardButton(tr("skip"), this))
    , m_backButton(wizardButton(tr("back"), this))
    , m_nextButton(wizardButton(tr("next"), this))
    , m_searchButton(wizardButton(tr("search"), this))
    , m_closeButton(wizardButton(tr("close"), this))
    , m_content(new QStackedWidget(this))
    , m_busyIndicator(new TessaryBusyWidget(this))
    , m_loadingMessage(new QLabel(this))
    , m_seriesQuestionWidget(new SeriesQuestion(this))
    , m_searchSingleComicWidget(new SearchSingleComic(this))
    , m_searchVolumeWidget(new SearchVolume(this))
    , m_selectVolumeWidget(new SelectVolume(this))
    , m_selectComicWidget(new SelectComic(this))
    , m_sortVolumeComicsWidget(new SortVolumeComics(this))
{
    setWindowFlags(Qt::Dialog);
    setModal(true);
    setWindowTitle(QStringLiteral("Comic Vine Scraper"));

    m_backButton->setShortcut(Qt::Key_Backspace);
    m_closeButton->setDefault(false);
    // Push buttons in a dialog are auto-default, so a focused close button would otherwise take
    // the Enter key and end the wizard.
    m_closeButton->setAutoDefault(false);
    m_loadingMessage->setObjectName(QStringLiteral("loadingMessage"));
    // Left to guess the format, the label could take a message with tags in it for rich text.
    m_loadingMessage->setTextFormat(Qt::PlainText);

    auto *loading = new QWidget(this);
    auto *busyRow = new QHBoxLayout;
    busyRow->addStretch();
    busyRow->addWidget(m_busyIndicator);
    busyRow->addStretch();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch();
    loadingLayout->addLayout(busyRow);
    loadingLayout->addWidget(m_loadingMessage, 0, Qt::AlignHCenter);
    loadingLayout->addStretch();

    // The loading page has to be added first: showLoading() selects it by index 0, the other pages
    // are selected by pointer.
    m_content->addWidget(loading);
    m_content->addWidget(m_seriesQuestionWidget);
    m_content->addWidget(m_searchSingleComicWidget);
    m_content->addWidget(m_searchVolumeWidget);
    m_content->addWidget(m_selectVolumeWidget);
    m_content->addWidget(m_selectComicWidget);
    m_content->addWidget(m_sortVolumeComicsWidget);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    for (QPushButton *button : { m_skipButton, m_backButton, m_nextButton, m_searchButton, m_closeButton })
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 16, 26, 11);
    layout->addWidget(m_titleHeader);
    layout->addWidget(m_content, 1);
    layout->addLayout(buttons);

    connect(m_closeButton, &QPushButton::clicked, this, &ComicVineDialog::close);
    connect(m_nextButton, &QPushButton::clicked, this, &ComicVineDialog::goNext);
    connect(m_backButton, &QPushButton::clicked, this, &ComicVineDialog::goBack);
    connect(m_searchButton, &QPushButton::clicked, this, &ComicVineDialog::search);
    connect(m_skipButton, &QPushButton::clicked, this, &ComicVineDialog::goToNextComic);
    // Page turning goes through the same methods as the first load, so the loading page, the
    // generation check and the timeout handling apply to it too.
    connect(m_selectVolumeWidget, &SelectVolume::loadPage, this, &ComicVineDialog::searchVolume);
    connect(m_selectComicWidget, &SelectComic::loadPage, this,
            [this](const QString &vID, int page) { getVolumeComicsInfo(vID, page); });
    connect(m_sortVolumeComicsWidget, &SortVolumeComics::loadPage, this,
            [this](const QString &vID, int page) { getVolumeComicsInfo(vID, page); });

    showSearchSingleComic();
    initTheme(this);
}

// Raising the generation comes before the wait, so that a job watching it can stop early instead
// of being waited for in full. The wait itself is needed because running jobs still hold a pointer
// to this dialog.
ComicVineDialog::~ComicVineDialog()
{
    ++m_runState->runGeneration;
    waitForJobs();
}

bool ComicVineDialog::jobsRunning() const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const QFuture<void> &job) { return !job.isFinished(); });
}

// Blocks the calling thread. What a job has queued for the dialog is not run here; that needs the
// event loop after the return.
void ComicVineDialog::waitForJobs()
{
    for (QFuture<void> &job : m_jobs)
        job.waitForFinished();
    m_jobs.clear();
}

// Half the screen's height, at least 529, with a width of 1.65 times that. A 2560x1440 screen
// gives 720 and 1188; a 1366x768 one gives 529 and 87285 / 100 = 872, the same as the minimum
// size. On a portrait screen of 1080x1920 the width would be 1584, more than fits, so the minimum
// size is returned.
QSize ComicVineDialog::sizeHintForScreen(const QSize &screen)
{
    const int height = std::max(529, screen.height() / 2);
    // In whole numbers: 720 * 1.65 in floating point falls short of 1188.
    const int width = height * 165 / 100;
    if (width > screen.width())
        return QSize(872, 529);
    return QSize(width, height);
}

QSize ComicVineDialog::sizeHint() const
{
    const QScreen *screen = window()->screen();
    // Falls back to the first screen known; value(0) gives null instead of failing when the list
    // is empty, and the minimum size is used then.
    if (!screen)
        screen = QGuiApplication::screens().value(0);
    return screen ? sizeHintForScreen(screen->geometry().size()) : minimumSizeHint();
}

QSize ComicVineDialog::minimumSizeHint() const
{
    return QSize(872, 529);
}

// The order of the three fields is the order of preference. Values are trimmed before the test, so
// a volume of blanks does not hide a usable series.
QString ComicVineDialog::comicSearchText(const ComicRecord &record)
{
    const DescriptiveComicMetadata &metadata = comicRecordMetadata(record);
    for (const QVariant *value : { &metadata.volume, &metadata.series, &metadata.alternateSeries }) {
        const QString text = value->toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return parentFolderNameOfPath(pathOf(record));
}

QString ComicVineDialog::displayName(const ComicRecord &record)
{
    return ComicInfo::getTitleOrFileName(comicRecordMetadata(record), comicRecordFileName(record));
}

int ComicVineDialog::generation() const
{
    return m_runState->runGeneration.load();
}

// Compares with the state of the present run, not with the one the request was started under; this
// is why show() must carry the number on when it swaps the state.
bool ComicVineDialog::isCurrent(int generation) const
{
    return generation == m_runState->runGeneration.load();
}

// Starts a run over the records set before; with an empty list the dialog opens without choosing a
// page. This hides QDialog::show(), which is not virtual, so a call through a QDialog or QWidget
// pointer would skip the reset.
void ComicVineDialog::show()
{
    // Jobs of an earlier run keep their own state; this run counts afresh.
    const int next = m_runState->runGeneration.load() + 1;
    // Raises the old state for jobs that still share it, then gives the new state the same number.
    // With 4 before, both hold 5, and a reply started under 4 fails isCurrent(). Beginning again
    // at the default could let an old reply match the new run.
    ++m_runState->runGeneration;
    m_runState = std::make_shared<ScraperRunState>();
    m_runState->runGeneration = next;
    ++m_runNumber;
    m_selectVolumeWidget->forgetPendingReplies();
    m_selectComicWidget->forgetPendingReplies();

    QDialog::show();
    m_currentIndex = 0;
    m_seriesQuestionWidget->setYes(true);
    m_searchSingleComicWidget->clean();
    m_searchVolumeWidget->clean();

    if (m_comics.size() == 1) {
        m_status = ScraperStatus::AskingForInfo;
        // The mode has to be set before the page is shown, since showPage() reads it to decide on
        // the skip button.
        m_mode = ScraperMode::SingleComic;
        m_titleHeader->setSubTitle(displayName(m_comics.first()));
        showSearchSingleComic(comicSearchText(m_comics.first()));
    } else if (m_comics.size() > 1) {
        m_titleHeader->setSubTitle(tr("%1 comics selected").arg(m_comics.size()));
        showSeriesQuestion();
    }
}

// Closing the window, Escape and the close button end here as rejected, which makes replies on
// their way stale. An accepted end leaves the generation as it is.
void ComicVineDialog::done(int r)
{
    if (r == QDialog::Rejected)
        ++m_runState->runGeneration;
    QDialog::done(r);
}

void ComicVineDialog::closeEvent(QCloseEvent *event)
{
    // The base class comes first: it rejects the dialog, and the filter is cleared after that.
    QDialog::closeEvent(event);
    m_selectVolumeWidget->clearFilter();
}

// Sets the step together with the page, so that goBack() and queryTimeOut() find the status that
// belongs to what the user sees. The default flag is cleared on the other buttons, leaving Enter
// to the one passed in.
void ComicVineDialog::showPage(QWidget *page, ScraperStatus status, bool back, bool next, bool search,
                               QPushButton *defaultButton)
{
    m_status = status;
    m_content->setCurrentWidget(page);
    m_skipButton->setVisible(m_mode == ScraperMode::SingleComicInList);
    m_backButton->setVisible(back);
    m_nextButton->setVisible(next);
    m_searchButton->setVisible(search);
    for (QPushButton *button : { m_skipButton, m_backButton, m_nextButton, m_searchButton, m_closeButton })
        button->setDefault(button == defaultButton);
}

// Leaves m_status alone; a caller that starts a request sets it afterwards. The close button stays
// visible, so the user can leave while a reply is pending.
void ComicVineDialog::showLoading(const QString &message)
{
    m_content->setCurrentIndex(0);
    m_loadingMessage->setText(message);
    m_skipButton->hide();
    m_backButton->hide();
    m_nextButton->hide();
    m_searchButton->hide();
}

void ComicVineDialog::showSeriesQuestion()
{
    showPage(m_seriesQuestionWidget, ScraperStatus::AskingForInfo, false, true, false, m_nextButton);
}

void ComicVineDialog::showSearchSingleComic(const QString &volume)
{
    m_searchSingleComicWidget->setVolumeInfo(volume);
    showPage(m_searchSingleComicWidget, ScraperStatus::AskingForInfo, false, false, true, m_searchButton);
}

void ComicVineDialog::showSearchVolume(const QString &volume)
{
    m_searchVolumeWidget->setVolumeInfo(volume);
    showPage(m_searchVolumeWidget, ScraperStatus::AskingForInfo, false, false, true, m_searchButton);
}

// Refills the page with the text of the last search, so that after a failure or an empty result
// the user can correct it instead of typing it again.
void ComicVineDialog::showSearchPageOfMode()
{
    if (m_mode == ScraperMode::Volume)
        showSearchVolume(m_currentVolumeSearchQuery.volume);
    else
        showSearchSingleComic(m_currentVolumeSearchQuery.volume);
}

// Shows the volumes loaded before without a new request; the way back from the issue pages and
// from a failed issue request.
void ComicVineDialog::showSelectVolume()
{
    showPage(m_selectVolumeWidget, ScraperStatus::SelectingSeries, true, true, false, m_nextButton);
}

void ComicVineDialog::showSelectVolume(const QString &json)
{
    showSelectVolume();
    m_selectVolumeWidget->load(json, m_currentVolumeSearchQuery);
}

void ComicVineDialog::showSelectComic(const QString &json)
{
    showPage(m_selectComicWidget, ScraperStatus::SelectingComic, true, true, false, m_nextButton);
    m_selectComicWidget->load(json, m_currentVolumeId);
}

void ComicVineDialog::showSortVolumeComics(const QString &json)
{
    showPage(m_sortVolumeComicsWidget, ScraperStatus::SortingComics, true, true, false, m_nextButton);
    m_sortVolumeComicsWidget->setData(m_comics, json, m_currentVolumeId);
    // Missing issues are offered only when the comics were chosen in a folder; goNext() tests the
    // same condition again before it asks for them.
    m_sortVolumeComicsWidget->setMissingIssuesOption(m_currentFolderId.has_value());
}

void ComicVineDialog::setLoadingMessage(const QString &message)
{
    // From a job's pool thread the text goes through the label's event queue.
    QMetaObject::invokeMethod(m_loadingMessage, [label = m_loadingMessage, message] { label->setText(message); });
}

// A single comic and comics taken one after the other share one search page; only the volume mode
// has its own.
void ComicVineDialog::search()
{
    if (m_mode == ScraperMode::Volume)
        launchSearchVolume();
    else
        launchSearchComic();
}

void ComicVineDialog::launchSearchComic()
{
    showLoading(tr("Looking for comic..."));
    // A search started by the user begins at page 1; later pages are asked for by the volume page
    // through loadPage.
    searchVolume({ m_searchSingleComicWidget->getVolumeInfo(), 1, m_searchSingleComicWidget->getExactMatch() });
}

void ComicVineDialog::launchSearchVolume()
{
    showLoading(tr("Looking for volume..."));
    searchVolume({ m_searchVolumeWidget->getVolumeInfo(), 1, m_searchVolumeWidget->getExactMatch() });
}

void ComicVineDialog::searchVolume(const VolumeSearchQuery &query)
{
    showLoading(tr("Looking for volume..."));
    // Kept for the volume page, which gets it along with the results, and for refilling the search
    // page.
    m_currentVolumeSearchQuery = query;

    // Taken by value into the handlers: by the time a reply comes, the wizard may have been closed
    // or shown again.
    const int run = generation();
    auto *client = new ComicVineClient;
    connect(client, &ComicVineClient::searchResult, this, [this, run](const QString &json) {
        if (isCurrent(run))
            processClientResults(json);
    });
    connect(client, &ComicVineClient::timeOut, this, [this, run] {
        if (isCurrent(run))
            queryTimeOut();
    });
    // The client has no parent and lives until its request has ended, even when the reply is no
    // longer wanted.
    connect(client, &ComicVineClient::finished, client, &QObject::deleteLater);
    // The status is set before the request starts, because a timeout finds its way back by it.
    if (query.exactMatch) {
        m_status = ScraperStatus::SearchingExactVolume;
        client->searchExactVolume(query.volume, query.page);
    } else {
        m_status = ScraperStatus::SearchingVolume;
        client->search(query.volume, query.page);
    }
}

void ComicVineDialog::getVolumeComicsInfo(const QString &vID, int page)
{
    // The whole issue list comes every time, whatever page was asked for.
    Q_UNUSED(page)
    showLoading(tr("Retrieving volume info..."));
    // With this status a timeout returns to the volume list, not to the search page.
    m_status = ScraperStatus::GettingVolumeComics;

    const int run = generation();
    auto *client = new ComicVineClient;
    connect(client, &ComicVineClient::volumeComicsInfo, this, [this, run](const QString &json) {
        if (!isCurrent(run))
            return;
        // The volumes are still loaded, so after an error the user can choose another one at once.
        if (const std::optional<QString> error = replyError(json)) {
            QMessageBox::critical(nullptr, tr("Error connecting to Comic Vine"), *error);
            showSelectVolume();
            return;
        }
        if (m_mode == ScraperMode::Volume)
            showSortVolumeComics(json);
        else
            showSelectComic(json);
    });
    connect(client, &ComicVineClient::timeOut, this, [this, run] {
        if (isCurrent(run))
            queryTimeOut();
    });
    connect(client, &ComicVineClient::finished, client, &QObject::deleteLater);
    QLOG_TRACE() << "Comic Vine issues of the volume" << vID;
    client->getAllVolumeComicsInfo(vID);
}

// An error and an empty result both lead back to the search page, but only the error brings a
// message box. Anything else opens the volume list.
void ComicVineDialog::processClientResults(const QString &string)
{
    if (const std::optional<QString> error = replyError(string)) {
        QMessageBox::critical(nullptr, tr("Error connecting to Comic Vine"), *error);
        // During a search the status is one of the searching ones, which goBack() answers with the
        // search page of the mode.
        goBack();
        return;
    }
    ResponseParser parser;
    parser.loadJSONResponse(string);
    if (parser.numResults() == 0) {
        showSearchPageOfMode();
        return;
    }
    showSelectVolume(string);
}

// Returns to the page the request was started from, going by m_status; for a status without a
// request of its own the page stays as it is.
void ComicVineDialog::queryTimeOut()
{
    QMessageBox::warning(this, QStringLiteral("Comic Vine error"), QStringLiteral("Time out connecting to Comic Vine"));
    switch (m_status) {
    case ScraperStatus::AutoSearching:
    case ScraperStatus::SearchingVolume:
    case ScraperStatus::SearchingExactVolume:
        showSearchPageOfMode();
        break;
    case ScraperStatus::GettingVolumeComics:
        showSelectVolume();
        break;
    default:
        break;
    }
}

// From the issue list or the line-up it goes one step back to the volumes, from elsewhere to the
// search page. The series question is not reached again in the same run.
void ComicVineDialog::goBack()
{
    m_selectVolumeWidget->clearFilter();
    switch (m_status) {
    case ScraperStatus::SelectingComic:
    case ScraperStatus::SortingComics:
        showSelectVolume();
        break;
    default:
        showSearchPageOfMode();
        break;
    }
}

void ComicVineDialog::setSubTitleForCurrentComic()
{
    // The name goes in last, so a title that itself contains %1 is not taken for a place to fill.
    // The index counts from 0: index 0 of 12 comics reads as comic 1 of 12.
    m_titleHeader->setSubTitle(tr("comic %1 of %2 - %3")
                                       .arg(m_currentIndex + 1)
                                       .arg(m_comics.size())
                                       .arg(displayName(m_comics.at(m_currentIndex))));
}

// The page in view decides what happens, and the choices are read from it here on the GUI thread.
// An empty selection leaves the page as it is. While the loading page is shown none of the
// branches applies, so a second call cannot start the step twice.
void ComicVineDialog::goNext()
{
    m_selectVolumeWidget->clearFilter();
    QWidget *page = m_content->currentWidget();
    if (page == m_seriesQuestionWidget) {
        if (m_comics.isEmpty())
            return;
        if (m_seriesQuestionWidget->getYes()) {
            m_mode = ScraperMode::Volume;
            showSearchVolume(parentFolderNameOfPath(pathOf(m_comics.first())));
        } else {
            m_mode = ScraperMode::SingleComicInList;
            m_status = ScraperStatus::AutoSearching;
            setSubTitleForCurrentComic();
            showLoading(tr("Looking for volume..."));
            // The first comic is searched for without asking, by exact match; if nothing is found,
            // the search page opens with this text. The comics after it start on the search page,
            // see goToNextComic().
            searchVolume({ comicSearchText(m_comics.at(m_currentIndex)), 1, true });
        }
    } else if (page == m_selectVolumeWidget) {
        const SelectedVolumeInfo volume = m_selectVolumeWidget->getSelectedVolumeInfo();
        if (volume.id.isEmpty())
            return;
        // Remembered here because the issue reply is handled later, and the page it opens is given
        // this id.
        m_currentVolumeId = volume.id;
        getVolumeComicsInfo(m_currentVolumeId, 1);
    } else if (page == m_sortVolumeComicsWidget) {
        const QStringList missing = m_currentFolderId && m_sortVolumeComicsWidget->addsMissingIssues()
                ? m_sortVolumeComicsWidget->getMissingIssues()
                : QStringList();
        const auto matching = m_sortVolumeComicsWidget->getMatchingInfo();
        const SelectedVolumeInfo volume = m_selectVolumeWidget->getSelectedVolumeInfo();
        showLoading(QString());
        getComicsInfo(matching, missing, volume, generation());
    } else if (page == m_selectComicWidget) {
        const QString issueId = m_selectComicWidget->getSelectedComicId();
        if (issueId.isEmpty())
            return;
        showLoading(QString());
        getComicInfo(issueId, m_selectVolumeWidget->getSelectedVolumeInfo());
    }
}

// Used by the skip button and by a finished single job alike. With 3 comics, index 1 moves on to
// 2, and index 2 is the last and ends the run.
void ComicVineDialog::goToNextComic()
{
    if (m_mode == ScraperMode::SingleComic || m_currentIndex >= m_comics.size() - 1) {
        finish();
        return;
    }
    ++m_currentIndex;
    setSubTitleForCurrentComic();
    showSearchSingleComic(comicSearchText(m_comics.at(m_currentIndex)));
}

// Uses the buttons, the label and the busy indicator, so it may run only after the constructor has
// made them.
void ComicVineDialog::applyTheme(const Theme &current)
{
    const auto &scraper = current.metadataScraperDialog;
    setStyleSheet(scraper.dialogStyleSheet);
    for (QPushButton *button : { m_skipButton, m_backButton, m_nextButton, m_searchButton, m_closeButton })
        button->setStyleSheet(scraper.dialogButtonStyleSheet);
    m_loadingMessage->setStyleSheet(scraper.labelStyleSheet);
    m_busyIndicator->setColor(scraper.busyIndicatorColor);
    m_busyIndicator->update();
}
