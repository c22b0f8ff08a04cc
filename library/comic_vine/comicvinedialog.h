#pragma once

#include "scraperrunstate.h"
#include "selectedvolumeinfo.h"
#include "volumesearchquery.h"

#include "db/comicitem.h"
#include "db/tableid.h"

#include "gui/themes/themable.h"

#include <QDialog>
#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class SearchSingleComic;
class SearchVolume;
class SelectComic;
class SelectVolume;
class SeriesQuestion;
class SortVolumeComics;
class TessaryBusyWidget;
class TitleHeader;

// The wizard that tags the selected comics with the metadata of Comic Vine.
// The library window makes one and reuses it: the caller sets the library's
// data folder, the folder the comics were chosen in (none when they come
// from a list or a search) and the records, then calls show(). The wizard
// asks for the series, lets the user choose the volume and the issue (one
// comic, or one after the other) or line the comics up against the volume's
// issues, and writes the result on a pool thread. It ends with accepted()
// after a run that reached its end, rejected() when the user closed it.
class ComicVineDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT
public:
    enum class ScraperMode { SingleComic = 0, Volume = 1, SingleComicInList = 2 };
    enum class ScraperStatus {
        AutoSearching = 0,
        AskingForInfo = 1,
        SelectingComic = 2,
        SelectingSeries = 3,
        SearchingVolume = 5,
        SearchingExactVolume = 6,
        SortingComics = 7,
        GettingVolumeComics = 8,
    };

    explicit ComicVineDialog(QWidget *parent = nullptr);
    // Cancels the running volume job and waits for every job still running.
    ~ComicVineDialog() override;

    // Set before show(): the library's data folder, its root folder, the
    // folder whose comics were chosen (none for a list, a label or a
    // search) and the records to tag, in the order of the selection.
    void setDatabasePath(const QString &path) { m_databasePath = path; }
    void setLibraryPath(const QString &path) { m_libraryPath = path; }
    void setCurrentFolderId(std::optional<FolderId> folderId) { m_currentFolderId = folderId; }
    void setComics(const QList<ComicRecord> &comics) { m_comics = comics; }
    QString databasePath() const { return m_databasePath; }
    QString libraryPath() const { return m_libraryPath; }
    std::optional<FolderId> currentFolderId() const { return m_currentFolderId; }
    QList<ComicRecord> comics() const { return m_comics; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void done(int r) override;

    ScraperMode scraperMode() const { return m_mode; }
    ScraperStatus scraperStatus() const { return m_status; }

    // The pages and buttons, for the window's checks and the tests.
    QStackedWidget *content() const { return m_content; }
    TitleHeader *titleHeader() const { return m_titleHeader; }
    SeriesQuestion *seriesQuestionPage() const { return m_seriesQuestionWidget; }
    SearchSingleComic *searchSingleComicPage() const { return m_searchSingleComicWidget; }
    SearchVolume *searchVolumePage() const { return m_searchVolumeWidget; }
    SelectVolume *selectVolumePage() const { return m_selectVolumeWidget; }
    SelectComic *selectComicPage() const { return m_selectComicWidget; }
    SortVolumeComics *sortVolumeComicsPage() const { return m_sortVolumeComicsWidget; }
    QLabel *loadingMessageLabel() const { return m_loadingMessage; }
    TessaryBusyWidget *busyIndicator() const { return m_busyIndicator; }
    QPushButton *skipButton() const { return m_skipButton; }
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    // The search text a record starts with: its volume, series or alternate
    // series, else the name of the folder that holds its file.
    static QString comicSearchText(const ComicRecord &record);
    // The record as the sub title names it.
    static QString displayName(const ComicRecord &record);
    // The lines of the report at the end of a run; none when all went well.
    static QStringList reportLines(const ScraperRunState &state);
    // The size the wizard asks for on a screen of that size.
    static QSize sizeHintForScreen(const QSize &screen);

    // Whether a tagging job still runs; waits until none does (the destructor).
    bool jobsRunning() const;
    void waitForJobs();

public slots:
    void show();
    void goNext();
    void goBack();
    void processClientResults(const QString &string);
    void showSeriesQuestion();
    void showSearchSingleComic(const QString &volume = QString());
    void showSearchVolume(const QString &volume = QString());
    void showLoading(const QString &message = QString());
    void search();
    void searchVolume(const VolumeSearchQuery &query);
    void getVolumeComicsInfo(const QString &vID, int page = 1);
    void launchSearchVolume();
    void launchSearchComic();
    void showSelectVolume(const QString &json);
    void showSelectVolume();
    void showSelectComic(const QString &json);
    void showSortVolumeComics(const QString &json);
    void queryTimeOut();
    void setLoadingMessage(const QString &message);
    void goToNextComic();

protected:
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    void showPage(QWidget *page, ScraperStatus status, bool back, bool next, bool search, QPushButton *defaultButton);
    void showSearchPageOfMode();
    void setSubTitleForCurrentComic();
    int generation() const;
    // Whether a reply of the run with that generation may still change a page.
    bool isCurrent(int generation) const;

    // The tagging jobs (comicvinedialog_jobs.cpp).
    void getComicInfo(const QString &issueId, const SelectedVolumeInfo &volume);
    void getComicsInfo(QList<std::pair<ComicRecord, QString>> matching, const QStringList &missingIssues,
                       const SelectedVolumeInfo &volume, int generation);
    void finish();
    void showReport();

    QString m_databasePath;
    QString m_libraryPath;
    std::optional<FolderId> m_currentFolderId;
    QList<ComicRecord> m_comics;
    ScraperMode m_mode = ScraperMode::SingleComic;
    ScraperStatus m_status = ScraperStatus::AskingForInfo;
    int m_currentIndex = 0;
    VolumeSearchQuery m_currentVolumeSearchQuery;
    QString m_currentVolumeId;
    // Counted by show() alone: a job's continuation belongs to the run that
    // started it.
    int m_runNumber = 0;
    std::shared_ptr<ScraperRunState> m_runState;
    QList<QFuture<void>> m_jobs;

    TitleHeader *m_titleHeader;
    QPushButton *m_skipButton;
    QPushButton *m_backButton;
    QPushButton *m_nextButton;
    QPushButton *m_searchButton;
    QPushButton *m_closeButton;
    QStackedWidget *m_content;
    TessaryBusyWidget *m_busyIndicator;
    QLabel *m_loadingMessage;
    SeriesQuestion *m_seriesQuestionWidget;
    SearchSingleComic *m_searchSingleComicWidget;
    SearchVolume *m_searchVolumeWidget;
    SelectVolume *m_selectVolumeWidget;
    SelectComic *m_selectComicWidget;
    SortVolumeComics *m_sortVolumeComicsWidget;
};
