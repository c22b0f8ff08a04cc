// The Comic Vine wizard driven as a user would, against the stand-in
// service: the search texts, the pages and their buttons, what each kind of
// reply does, the volume, issue and line-up pages, whole runs into a library
// made by the library creator, and screenshots of two pages with a theme.

#include "../gui/themetestsupport.h"
#include "comicvinetestsupport.h"
#include "support/modalanswer.h"
#include "taggingfixture.h"

#include "comic_vine/comicvinedialog.h"
#include "comic_vine/localcomiclistmodel.h"
#include "comic_vine/scrapercheckbox.h"
#include "comic_vine/scrapercoverpanel.h"
#include "comic_vine/scraperlineedit.h"
#include "comic_vine/scraperresultspaginator.h"
#include "comic_vine/scraperscrolllabel.h"
#include "comic_vine/scrapertableview.h"
#include "comic_vine/scrappertoolbutton.h"
#include "comic_vine/searchsinglecomic.h"
#include "comic_vine/searchvolume.h"
#include "comic_vine/selectcomic.h"
#include "comic_vine/selectvolume.h"
#include "comic_vine/seriesquestion.h"
#include "comic_vine/sortvolumecomics.h"
#include "comic_vine/titleheader.h"
#include "comic_vine/volumecomicsmodel.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace ComicVineTest;
using namespace TaggingFixture;

namespace {

// Builds a library comic record for a path alone. The name is the part after the last slash, so
// "/Saga/1.cbz" becomes "1.cbz". An empty argument leaves its metadata field unset, while a blank
// one such as "  " is stored as it is; the search text rows need both cases.
ComicRecord comicAt(const QString &path, const QString &volume = {}, const QString &series = {},
                    const QString &alternateSeries = {})
{
    ComicDB comic;
    comic.id = qHash(path);
    comic.path = path;
    comic.name = path.section(QLatin1Char('/'), -1);
    if (!volume.isEmpty())
        comic.info.volume = volume;
    if (!series.isEmpty())
        comic.info.series = series;
    if (!alternateSeries.isEmpty())
        comic.info.alternateSeries = alternateSeries;
    return ComicRecordCase::Comic { comic };
}

// The size matters more than the picture: several tests tell one cover from another by the size
// the label takes after scaling, so callers choose sizes with different proportions.
QByteArray image(QSize size)
{
    return LibraryFixtures::imageBytes(size, 3, "PNG");
}

// Makes the folder on each call, because saving a pixmap does not create missing folders. The
// ".png" ending also decides the format, since save() goes by the suffix when no format is given.
QString artefactPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(TESSARY_TEST_ARTEFACT_DIR));
    return QStringLiteral(TESSARY_TEST_ARTEFACT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Copies the half-open range from..to-1, so slice(all, 100, 150) gives the 50 entries 100 to 149.
// The end must not lie past the array, as at() then yields undefined values rather than an error.
QJsonArray slice(const QJsonArray &all, int from, int to)
{
    QJsonArray part;
    for (int i = from; i < to; ++i)
        part.append(all.at(i));
    return part;
}

// A picture of the button row at one moment. The flags say whether a button is offered;
// defaultButton is the text of the button that Enter would press, and is empty when none of them
// is the default.
struct Buttons
{
    bool skip, back, next, search;
    QString defaultButton;
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data fills the table for the slot of the same name. Helpers belong in the plain private
// section, or they would be run as tests too.
class TestComicVineDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchTextOfARecord_data();
    void searchTextOfARecord();
    void severalComicsInOneSeriesSearchTheirFolder();
    void oneByOneSearchesTheFirstAtOnce();
    void pagesAndButtons_data();
    void pagesAndButtons();
    void sizeHintForScreens_data();
    void sizeHintForScreens();

    void searchReplies_data();
    void searchReplies();
    void searchRedirectNotFollowedIsShown_data();
    void searchRedirectNotFollowedIsShown();
    void searchTimeOutReturnsToTheSearch();
    void issueListTimeOutReturnsToTheVolumes();
    void issueListErrorIsShown();
    void staleReplyAfterReopenChangesNothing();
    void lateCoverAndDescriptionOfAnotherRowAreDropped();
    void nextWithoutAVolumeDoesNothing();

    void filterStaysAcrossPages();
    void deckIsShownAndStored();
    void lineUp_data();
    void lineUp();
    void removingComicsMakesIssuesMissing();
    void coverSizes_data();
    void coverSizes();

    void oneComicRunWritesAndAccepts();
    void volumeRunWritesPlaceholdersWithoutReport();
    void closingDuringMissingIssuesWritesNothing();

private:
    // Serves a search for Saga: three volumes with covers and details.
    void serveVolumes();
    // The issues of volume 43271, with their details and covers.
    void serveIssues(int count);
    void showFor(const QList<ComicRecord> &comics, std::optional<FolderId> folder = std::nullopt);
    void searchFromTheSearchPage(const QString &text);
    void toVolumePage(const QList<ComicRecord> &comics, bool sameSeries, std::optional<FolderId> folder = std::nullopt);
    Buttons buttons() const;

    std::unique_ptr<FakeComicVine> m_fake;
    std::unique_ptr<ComicVineDialog> m_dialog;
};

// Runs once for the whole program. The dark theme set here stays in force for all tests; the tool
// button colour check in the line-up test compares against whatever theme is current.
void TestComicVineDialog::initTestCase()
{
    ThemeTestSupport::useLibraryApplicationNames();
    prepareApplication();
    ThemeManager::instance().setTheme(themeFromJson(ThemeTestSupport::builtinThemeJson(QStringLiteral("dark"))));
}

void TestComicVineDialog::init()
{
    m_fake = std::make_unique<FakeComicVine>();
    useFake(*m_fake);
    m_dialog = std::make_unique<ComicVineDialog>();
}

void TestComicVineDialog::cleanup()
{
    // The jobs may wait on the stand-in, which answers on this thread.
    if (m_dialog) {
        m_dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->jobsRunning(), 30000);
    }
    m_dialog.reset();
    m_fake.reset();
    ModalAnswer::clear();
}

// Gives each volume a list entry, a cover and a detail reply. A test that wants another answer for
// one of these paths must set it after this call, because the last reply set for a path is the one
// in force.
void TestComicVineDialog::serveVolumes()
{
    QJsonArray volumes;
    // The first two covers differ in shape so that the label size shows which one is loaded: at a
    // width of 180, 360 x 540 gives a height of 270 and 400 x 300 gives 135. The names are in the
    // order the page sorts them, so row 0 is Saga.
    const struct
    {
        int id;
        const char *name;
        int issues;
        QSize cover;
    } rows[] = { { 43271, "Saga", 5, QSize(360, 540) },
                 { 90001, "Saga of the Swamp Thing", 1, QSize(400, 300) },
                 { 90002, "Sagas", 12, QSize(300, 450) } };
    for (const auto &row : rows) {
        const QString cover = QStringLiteral("/covers/volume-%1.png").arg(row.id);
        volumes.append(QJsonObject {
                { QStringLiteral("id"), row.id },
                { QStringLiteral("name"), QString::fromLatin1(row.name) },
                { QStringLiteral("start_year"), QStringLiteral("2012") },
                { QStringLiteral("count_of_issues"), row.issues },
                { QStringLiteral("publisher"), QJsonObject { { QStringLiteral("name"), QStringLiteral("Image") } } },
                { QStringLiteral("image"), QJsonObject { { QStringLiteral("medium_url"), m_fake->url(cover) } } },
                { QStringLiteral("deck"), QStringLiteral("Deck %1").arg(row.id) } });
        m_fake->setImage(cover, image(row.cover), "image/png");
        // A detail reply holds one object where a list reply holds an array, so the empty array in
        // a list reply is swapped for the object as text. This works only while listReply writes
        // "results":[] without spaces; otherwise replace() finds nothing and the array stays.
        m_fake->setBody(QStringLiteral("/volume/4050-%1/").arg(row.id),
                        FakeComicVine::listReply({}, 1, 1, 0)
                                .replace("\"results\":[]",
                                         QStringLiteral("\"results\":{\"id\":%1,\"description\":\"<p>About %2</p>\"}")
                                                 .arg(row.id)
                                                 .arg(QString::fromLatin1(row.name))
                                                 .toUtf8()));
    }
    // One reply serves both search paths: an exact search asks /volumes/ with a name filter, and a
    // search with exact match switched off asks /search/. The numbers after the list are the
    // total, the page size and the offset.
    const QByteArray reply = FakeComicVine::listReply(volumes, int(volumes.size()), 100, 0);
    m_fake->setBody(QStringLiteral("/volumes/"), reply);
    m_fake->setBody(QStringLiteral("/search/"), reply);
}

// Issue number n has the id 3000 + n, so five issues are 3001 to 3005. The tests rely on this when
// they work out which id a comic must be paired with. Each issue also gets its own detail reply
// and cover, which the writing runs fetch later.
void TestComicVineDialog::serveIssues(int count)
{
    QJsonArray issues;
    for (int i = 1; i <= count; ++i) {
        const QJsonObject issue = listIssue(3000 + i, QString::number(i), QStringLiteral("Chapter %1").arg(i),
                                            m_fake->url(QStringLiteral("/covers/issue-%1.png").arg(3000 + i)));
        issues.append(issue);
        m_fake->setBody(QStringLiteral("/issue/4000-%1/").arg(3000 + i), issueDetail(issue));
        m_fake->setImage(QStringLiteral("/covers/issue-%1.png").arg(3000 + i), image(QSize(40, 60)), "image/png");
    }
    m_fake->setPages(QStringLiteral("/issues/"), issues, 100);
}

// The comics and the folder are handed over before the dialog is shown, since it opens on a page
// that depends on them: one comic leads to the single-comic search, several lead to the series
// question.
void TestComicVineDialog::showFor(const QList<ComicRecord> &comics, std::optional<FolderId> folder)
{
    m_dialog->setComics(comics);
    m_dialog->setCurrentFolderId(folder);
    m_dialog->show();
}

// Types into whichever search page is open and presses search. Anything other than the volume
// search counts as the single-comic page, so the dialog must already stand on one of the two.
void TestComicVineDialog::searchFromTheSearchPage(const QString &text)
{
    // The cast gives both branches of the conditional a common type; without it the compiler would
    // have two unrelated page pointers to choose between. The second branch then converts to the
    // base class by itself.
    ScraperSearchPage *page = m_dialog->content()->currentWidget() == m_dialog->searchVolumePage()
            ? static_cast<ScraperSearchPage *>(m_dialog->searchVolumePage())
            : m_dialog->searchSingleComicPage();
    page->setVolumeInfo(text);
    m_dialog->searchButton()->click();
}

// Walks the wizard up to the list of volumes. It serves the volumes itself, so replies that should
// differ for later steps have to be changed after it returns, while issue replies may be set
// before. For a single comic sameSeries has no effect, because no question is asked.
void TestComicVineDialog::toVolumePage(const QList<ComicRecord> &comics, bool sameSeries,
                                       std::optional<FolderId> folder)
{
    serveVolumes();
    showFor(comics, folder);
    if (comics.size() > 1) {
        m_dialog->seriesQuestionPage()->setYes(sameSeries);
        m_dialog->nextButton()->click();
    }
    // When several comics are taken one by one, the dialog searches for the first as soon as
    // "next" is pressed, so there is no search page to fill in here.
    if (sameSeries || comics.size() == 1)
        searchFromTheSearchPage(QStringLiteral("Saga"));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage(), 20000);
}

// Asks isHidden() and not isVisible(): a child of a window that is not on screen is never visible,
// while isHidden() reports only whether the button itself was hidden. The close button is in the
// loop so that it would show up in a comparison if it ever became the default.
Buttons TestComicVineDialog::buttons() const
{
    QString defaultButton;
    for (QPushButton *button : { m_dialog->skipButton(), m_dialog->backButton(), m_dialog->nextButton(),
                                 m_dialog->searchButton(), m_dialog->closeButton() }) {
        if (button->isDefault())
            defaultButton = button->text();
    }
    return { !m_dialog->skipButton()->isHidden(), !m_dialog->backButton()->isHidden(),
             !m_dialog->nextButton()->isHidden(), !m_dialog->searchButton()->isHidden(), defaultButton };
}

// The rows fix the order in which the text is chosen: volume, series, alternate series, then the
// name of the folder holding the file. Values are trimmed and a blank one counts as absent, so "
// Vol " gives "Vol" and a volume of "  " falls through to the series.
void TestComicVineDialog::searchTextOfARecord_data()
{
    QTest::addColumn<ComicRecord>("record");
    QTest::addColumn<QString>("text");

    QTest::newRow("folder of the file") << comicAt(QStringLiteral("/Batman/issue1.cbz")) << "Batman";
    // A file directly under the root has no folder name to offer, so the text is empty and not a
    // slash or the file name.
    QTest::newRow("file at the library root") << comicAt(QStringLiteral("/issue1.cbz")) << "";
    QTest::newRow("volume first") << comicAt(QStringLiteral("/x/1.cbz"), QStringLiteral(" Vol "), QStringLiteral("Ser"),
                                             QStringLiteral("Alt"))
                                  << "Vol";
    QTest::newRow("then series") << comicAt(QStringLiteral("/x/1.cbz"), QStringLiteral("  "), QStringLiteral("Ser"),
                                            QStringLiteral("Alt"))
                                 << "Ser";
    QTest::newRow("then alternate series")
            << comicAt(QStringLiteral("/x/1.cbz"), {}, {}, QStringLiteral("Alt")) << "Alt";
    ComicInfo info;
    // The metadata is empty here, so the text has to come from the second half of the pair, the
    // last known path: "/Old/1.cbz" gives "Old".
    QTest::newRow("deleted comic, last known path") << ComicRecord(ComicRecordCase::DeletedComic {
            info, std::make_pair(QStringLiteral("1.cbz"), QStringLiteral("/Old/1.cbz")) })
                                                    << "Old";
    QTest::newRow("placeholder without metadata") << ComicRecord(ComicRecordCase::Placeholder {}) << "";
}

// Checks the static function on its own and then the page it fills, so a failure shows whether the
// choice of text or its way into the dialog is broken.
void TestComicVineDialog::searchTextOfARecord()
{
    QFETCH(ComicRecord, record);
    QFETCH(QString, text);
    QCOMPARE(ComicVineDialog::comicSearchText(record), text);
    showFor({ record });
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage());
    QCOMPARE(m_dialog->searchSingleComicPage()->getVolumeInfo(), text);
    // The text is only a suggestion. With a single comic no request goes out until the user
    // presses search.
    QVERIFY(m_fake->requests().isEmpty());
}

// With one series for all, the text comes from the folder of the first comic and not from its
// metadata: the volume "Other" is set to show that it is passed over. The second comic lies in a
// different folder and has no influence.
void TestComicVineDialog::severalComicsInOneSeriesSearchTheirFolder()
{
    showFor({ comicAt(QStringLiteral("/Comics/Saga/1.cbz"), QStringLiteral("Other")),
              comicAt(QStringLiteral("/Elsewhere/2.cbz")) });
    QCOMPARE(m_dialog->titleHeader()->subTitle(), QStringLiteral("2 comics selected"));
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->seriesQuestionPage());
    QVERIFY(m_dialog->seriesQuestionPage()->getYes());
    m_dialog->nextButton()->click();
    QCOMPARE(m_dialog->scraperMode(), ComicVineDialog::ScraperMode::Volume);
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchVolumePage());
    QCOMPARE(m_dialog->searchVolumePage()->getVolumeInfo(), QStringLiteral("Saga"));
    QVERIFY(m_fake->requests().isEmpty());
}

// Follows a run through two comics. The first is searched without asking, the second waits for the
// user, and skipping the last one accepts the dialog even though nothing was chosen.
void TestComicVineDialog::oneByOneSearchesTheFirstAtOnce()
{
    serveVolumes();
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")), comicAt(QStringLiteral("/Paper Girls/2.cbz")) });
    m_dialog->seriesQuestionPage()->setYes(false);
    m_dialog->nextButton()->click();
    QCOMPARE(m_dialog->scraperMode(), ComicVineDialog::ScraperMode::SingleComicInList);
    QCOMPARE(m_dialog->titleHeader()->subTitle(), QStringLiteral("comic 1 of 2 - 1.cbz"));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage(), 20000);
    QCOMPARE(m_fake->requests().first().path, QStringLiteral("/volumes/"));
    // An exact search is a filter on the volume name; "Saga" is the folder name of the first
    // comic, as no text was typed.
    QCOMPARE(m_fake->requests().first().value(QStringLiteral("filter")), QStringLiteral("name:Saga"));
    QVERIFY(!m_dialog->skipButton()->isHidden());

    // The second comic waits on its search page.
    const auto searches = [this] {
        return std::count_if(m_fake->requests().begin(), m_fake->requests().end(), [](const auto &request) {
            return request.path == QStringLiteral("/volumes/") || request.path == QStringLiteral("/search/");
        });
    };
    QCOMPARE(searches(), 1);
    m_dialog->skipButton()->click();
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage());
    QCOMPARE(m_dialog->searchSingleComicPage()->getVolumeInfo(), QStringLiteral("Paper Girls"));
    QCOMPARE(m_dialog->titleHeader()->subTitle(), QStringLiteral("comic 2 of 2 - 2.cbz"));
    QTest::qWait(100);
    QCOMPARE(searches(), 1);

    // Skipping the last comic ends the run.
    QSignalSpy accepted(m_dialog.get(), &QDialog::accepted);
    m_dialog->skipButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 20000);
}

void TestComicVineDialog::pagesAndButtons_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("defaultButton");

    QTest::newRow("series question") << "question" << false << true << false << "next";
    QTest::newRow("single-comic search") << "single" << false << false << true << "search";
    QTest::newRow("volume search") << "volume" << false << false << true << "search";
    QTest::newRow("volumes") << "volumes" << true << true << false << "next";
    QTest::newRow("issues") << "issues" << true << true << false << "next";
    QTest::newRow("line-up") << "lineup" << true << true << false << "next";
    // The loading page hides all four buttons but leaves the default alone, so "next" is still the
    // default here although it is hidden.
    QTest::newRow("loading keeps the default") << "loading" << false << false << false << "next";
}

// Calls the page functions directly instead of walking the wizard, which is why an empty
// successful reply will do: the buttons depend on the page and not on the rows it holds.
void TestComicVineDialog::pagesAndButtons()
{
    QFETCH(QString, page);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, search);
    QFETCH(QString, defaultButton);

    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    const QString empty = QStringLiteral("{\"status_code\":1,\"number_of_total_results\":0,\"results\":[]}");
    if (page == QStringLiteral("question"))
        m_dialog->showSeriesQuestion();
    else if (page == QStringLiteral("single"))
        m_dialog->showSearchSingleComic(QStringLiteral("x"));
    else if (page == QStringLiteral("volume"))
        m_dialog->showSearchVolume(QStringLiteral("x"));
    else if (page == QStringLiteral("volumes"))
        m_dialog->showSelectVolume(empty);
    else if (page == QStringLiteral("issues"))
        m_dialog->showSelectComic(empty);
    else if (page == QStringLiteral("lineup"))
        m_dialog->showSortVolumeComics(empty);
    else {
        // The dialog was opened with one comic and so stands on a search page, where "search" is
        // the default. Passing through the question first makes "next" the default that the
        // loading page must then keep.
        m_dialog->showSeriesQuestion();
        m_dialog->showLoading(QStringLiteral("Looking for volume..."));
        // The loading page is the first page of the stack; other tests also recognise it by index
        // 0.
        QCOMPARE(m_dialog->content()->currentIndex(), 0);
        QCOMPARE(m_dialog->loadingMessageLabel()->text(), QStringLiteral("Looking for volume..."));
    }
    const Buttons shown = buttons();
    QCOMPARE(shown.skip, false); // one comic: never
    QCOMPARE(shown.back, back);
    QCOMPARE(shown.next, next);
    QCOMPARE(shown.search, search);
    QCOMPARE(shown.defaultButton, defaultButton);
    QVERIFY(!m_dialog->closeButton()->isHidden());
    // Push buttons in a dialog are auto-default unless told otherwise and become the default when
    // they get the focus. Enter would then close the wizard, so the close button must have this
    // turned off.
    QVERIFY(!m_dialog->closeButton()->autoDefault());
}

// On the first screen the height is half of 1440, which is 720, and the width 1188 is 1.65 times
// that. Half of 1000 is 500, below the minimum height of 529, so the minimum is used. A 1000 wide
// screen has no room for 1188, so the third row falls back to the minimum too.
void TestComicVineDialog::sizeHintForScreens_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("hint");
    QTest::newRow("1440 high, 2560 wide") << QSize(2560, 1440) << QSize(1188, 720);
    QTest::newRow("1000 high, 1600 wide") << QSize(1600, 1000) << QSize(872, 529);
    QTest::newRow("1440 high, 1000 wide") << QSize(1000, 1440) << QSize(872, 529);
}

void TestComicVineDialog::sizeHintForScreens()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, hint);
    QCOMPARE(ComicVineDialog::sizeHintForScreen(screen), hint);
    QCOMPARE(m_dialog->minimumSizeHint(), QSize(872, 529));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Comic Vine Scraper"));
}

// The message column is the text the box must show, and an empty one means that no box may appear.
// A search without results is a normal outcome and not an error, so the user simply returns to the
// search.
void TestComicVineDialog::searchReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");

    QTest::newRow("status 100") << FakeComicVine::dataFile(QStringLiteral("error.json")) << "Invalid API Key";
    QTest::newRow("107 is an error, not no results")
            << FakeComicVine::dataFile(QStringLiteral("rate_limit.json")) << "Rate limit exceeded.  Slow down cowboy.";
    QTest::newRow("not JSON") << QByteArray("<html>Bad gateway</html>") << "Json syntax error";
    QTest::newRow("no results, no message") << FakeComicVine::listReply({}, 0, 100, 0) << "";
}

// In all cases the user must end up on the search page with the typed text intact. The ampersand
// is there because it has a meaning of its own in a query string and in button texts.
void TestComicVineDialog::searchReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);

    m_fake->setBody(QStringLiteral("/volumes/"), reply);
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    // The answer is arranged before the search starts: a message box is modal, and with nobody to
    // press its button the test would hang.
    const auto box = ModalAnswer::answerMessage();
    searchFromTheSearchPage(QStringLiteral("Saga & Co"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->requests().size(), 1, 20000);
    if (!message.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(box->seen, 20000);
        QCOMPARE(box->title, QStringLiteral("Error connecting to Comic Vine"));
        QCOMPARE(box->text, message);
        QCOMPARE(box->icon, QMessageBox::Critical);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage(), 20000);
    QCOMPARE(m_dialog->searchSingleComicPage()->getVolumeInfo(), QStringLiteral("Saga & Co"));
    if (message.isEmpty()) {
        // An absent box can only be shown by waiting a little. The page is already back at this
        // point, so a box that came late would still be caught.
        QTest::qWait(200);
        QVERIFY(!box->seen);
    }
}

void TestComicVineDialog::searchRedirectNotFollowedIsShown_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("to a file") << "file"
                               << "Only http and https addresses are fetched";
    QTest::newRow("to itself") << "loop"
                               << "Too many redirects";
}

// The target file holds a valid reply without results. If the redirect to it were followed, the
// search would end quietly with no box, and the wait for the message would fail. The second row
// sends the request back to its own path, so it can end only by a limit on redirects.
void TestComicVineDialog::searchRedirectNotFollowedIsShown()
{
    QFETCH(QString, target);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("volumes.json"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FakeComicVine::listReply({}, 0, 100, 0));
    file.close();
    const QString location = target == QStringLiteral("file") ? QUrl::fromLocalFile(local).toString()
                                                              : m_fake->url(QStringLiteral("/volumes/"));
    // The fields after the content type begin with the delay in milliseconds, here 0, and end with
    // the HTTP status and the address for the redirect.
    m_fake->setReply(QStringLiteral("/volumes/"),
                     FakeComicVine::Reply { FakeComicVine::Kind::Body, {}, "application/json", 0, -1, 302, location });
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    const auto box = ModalAnswer::answerMessage();
    searchFromTheSearchPage(QStringLiteral("Saga"));
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 20000);
    QCOMPARE(box->title, QStringLiteral("Error connecting to Comic Vine"));
    QCOMPARE(box->text, message);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage(), 20000);
}

// The delay must be longer than the time the dialog is willing to wait. The late reply is a valid
// one without results, so if it arrived in time no box would appear and the test would fail.
void TestComicVineDialog::searchTimeOutReturnsToTheSearch()
{
    m_fake->setDelayed(QStringLiteral("/volumes/"), FakeComicVine::listReply({}, 0, 100, 0), 7000);
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    const auto box = ModalAnswer::answerMessage();
    searchFromTheSearchPage(QStringLiteral("Saga"));
    // Checked right after the click without waiting: the loading page has to be up as soon as the
    // search starts, before any reply.
    QCOMPARE(m_dialog->content()->currentIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 20000);
    QCOMPARE(box->title, QStringLiteral("Comic Vine error"));
    QCOMPARE(box->text, QStringLiteral("Time out connecting to Comic Vine"));
    // This is a plain compare, so the dialog must already be back on the search page by the time
    // the message has been seen.
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage());
    QCOMPARE(m_dialog->searchSingleComicPage()->getVolumeInfo(), QStringLiteral("Saga"));
}

void TestComicVineDialog::issueListTimeOutReturnsToTheVolumes()
{
    serveIssues(3);
    // Replaces only the first page of the issue list, page 0, with one that comes after seven
    // seconds. It must follow serveIssues, which sets up the pages.
    m_fake->setPageReply(QStringLiteral("/issues/"), 0,
                         FakeComicVine::Reply { FakeComicVine::Kind::Body, "{}", "application/json", 7000 });
    toVolumePage({ comicAt(QStringLiteral("/Saga/1.cbz")) }, true);
    const auto box = ModalAnswer::answerMessage();
    m_dialog->nextButton()->click();
    QCOMPARE(m_dialog->scraperStatus(), ComicVineDialog::ScraperStatus::GettingVolumeComics);
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 20000);
    QCOMPARE(box->text, QStringLiteral("Time out connecting to Comic Vine"));
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage());
    // The volumes must still be listed after the failure, so that the user can try again or choose
    // another one without a new search.
    QVERIFY(m_dialog->selectVolumePage()->proxyModel()->rowCount() > 0);
}

// An error while fetching the issues leads back to the volumes and not to the search, so the
// result of the search is not lost.
void TestComicVineDialog::issueListErrorIsShown()
{
    serveIssues(3);
    m_fake->setPageReply(QStringLiteral("/issues/"), 0,
                         FakeComicVine::Reply { FakeComicVine::Kind::Body,
                                                FakeComicVine::dataFile(QStringLiteral("rate_limit.json")) });
    toVolumePage({ comicAt(QStringLiteral("/Saga/1.cbz")) }, true);
    const auto box = ModalAnswer::answerMessage();
    m_dialog->nextButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(box->seen, 20000);
    QCOMPARE(box->title, QStringLiteral("Error connecting to Comic Vine"));
    QCOMPARE(box->text, QStringLiteral("Rate limit exceeded.  Slow down cowboy."));
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage());
}

// The delayed reply is an error on purpose. If it were still handled after the dialog was closed
// and opened again, it would raise a message box, which is easier to notice than a list that
// changed.
void TestComicVineDialog::staleReplyAfterReopenChangesNothing()
{
    serveVolumes();
    // Overrides the reply that serveVolumes has just set for this path, so the order of the two
    // calls matters.
    m_fake->setDelayed(QStringLiteral("/volumes/"), FakeComicVine::dataFile(QStringLiteral("error.json")), 1000);
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    const auto box = ModalAnswer::answerMessage();
    searchFromTheSearchPage(QStringLiteral("Saga"));
    m_dialog->close();
    showFor({ comicAt(QStringLiteral("/Paper Girls/1.cbz")) });
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage());
    // Wait past the old reply.
    QTest::qWait(2500);
    QVERIFY(!box->seen);
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->searchSingleComicPage());
    QCOMPARE(m_dialog->searchSingleComicPage()->getVolumeInfo(), QStringLiteral("Paper Girls"));
}

// The label size serves as the mark of a cover: 180 x 270 belongs to the first row and 180 x 135
// to the second. A late answer for the first row would change the size back or put "Late" in the
// description.
void TestComicVineDialog::lateCoverAndDescriptionOfAnotherRowAreDropped()
{
    toVolumePage({ comicAt(QStringLiteral("/Saga/1.cbz")) }, true);
    SelectVolume *page = m_dialog->selectVolumePage();
    ScraperTableView *table = page->table();
    QLabel *cover = page->coverPanel()->coverLabel();
    // Rows sorted by name: Saga (360 x 540), Saga of the Swamp Thing (400 x 300), Sagas.
    QTRY_COMPARE_WITH_TIMEOUT(cover->size(), QSize(180, 270), 20000);

    // The first row's answers come late; the second row is clicked meanwhile.
    m_fake->setDelayed(QStringLiteral("/covers/volume-43271.png"), image(QSize(360, 540)), 1200);
    m_fake->setDelayed(QStringLiteral("/volume/4050-43271/"),
                       FakeComicVine::listReply({}, 1, 1, 0)
                               .replace("\"results\":[]", "\"results\":{\"id\":43271,\"description\":\"Late\"}"),
                       1200);
    const QModelIndex first = page->proxyModel()->index(0, 0);
    const QModelIndex second = page->proxyModel()->index(1, 0);
    table->setCurrentIndex(first);
    // Changing the current index from code does not emit the view's clicked signal, so the loading
    // that a click would start is called by hand, here and for the second row.
    page->loadVolumeInfo(first);
    table->setCurrentIndex(second);
    page->loadVolumeInfo(second);
    QTRY_COMPARE_WITH_TIMEOUT(cover->size(), QSize(180, 135), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page->coverPanel()->descriptionLabel()->text(),
                              QStringLiteral("<p>About Saga of the Swamp Thing</p>"), 20000);
    // Two seconds reach well past the delay of 1.2 seconds, so the first row's answers have had
    // time to arrive before the checks are repeated.
    QTest::qWait(2000);
    QCOMPARE(cover->size(), QSize(180, 135));
    QCOMPARE(page->coverPanel()->descriptionLabel()->text(), QStringLiteral("<p>About Saga of the Swamp Thing</p>"));
    const SelectedVolumeInfo info = page->getSelectedVolumeInfo();
    QCOMPARE(info.id, QStringLiteral("90001"));
    QCOMPARE(info.numIssues, 1);
    QCOMPARE(info.publisher, QStringLiteral("Image"));
    QCOMPARE(info.description, QStringLiteral("<p>About Saga of the Swamp Thing</p>"));
}

// With all rows filtered out no volume is selected. "next" must then neither leave the page nor
// ask for issues, as there is no volume id to ask with.
void TestComicVineDialog::nextWithoutAVolumeDoesNothing()
{
    toVolumePage({ comicAt(QStringLiteral("/Saga/1.cbz")) }, true);
    m_dialog->selectVolumePage()->filterEdit()->setText(QStringLiteral("zzz"));
    QCOMPARE(m_dialog->selectVolumePage()->proxyModel()->rowCount(), 0);
    // Drops the requests made on the way here, so the loop at the end looks only at what "next"
    // caused.
    m_fake->clearRequests();
    m_dialog->nextButton()->click();
    QTest::qWait(200);
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage());
    for (const auto &request : m_fake->requests())
        QVERIFY(request.path != QStringLiteral("/issues/"));
}

void TestComicVineDialog::filterStaysAcrossPages()
{
    // 150 volumes over two pages; the second holds no "Saga of".
    QJsonArray volumes;
    // Entries 0 to 99 are named "Saga of" and a number, entries 100 to 149 "Other" and a number.
    // With pages of 100 the first page matches the filter completely and the second not at all.
    for (int i = 0; i < 150; ++i) {
        volumes.append(QJsonObject {
                { QStringLiteral("id"), 50000 + i },
                { QStringLiteral("name"),
                  i < 100 ? QStringLiteral("Saga of %1").arg(i) : QStringLiteral("Other %1").arg(i) },
                { QStringLiteral("start_year"), QStringLiteral("2000") },
                { QStringLiteral("count_of_issues"), 3 },
                { QStringLiteral("image"),
                  QJsonObject { { QStringLiteral("medium_url"), m_fake->url(QStringLiteral("/covers/v.png")) } } } });
    }
    m_fake->setImage(QStringLiteral("/covers/v.png"), image(QSize(360, 540)), "image/png");
    m_fake->setBody(QStringLiteral("/search/"), FakeComicVine::listReply(slice(volumes, 0, 100), 150, 100, 0));
    showFor({ comicAt(QStringLiteral("/Saga/1.cbz")) });
    // Switches to the /search/ path, the only one this test serves.
    m_dialog->searchSingleComicPage()->setExactMatch(false);
    searchFromTheSearchPage(QStringLiteral("Saga"));
    SelectVolume *page = m_dialog->selectVolumePage();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), page, 20000);
    // The cover has to be there before the filter is touched, or the later check that it stays
    // would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!page->coverPanel()->coverLabel()->pixmap().isNull(), 20000);

    // A filter that hides every row changes neither cover nor description.
    const QString description = page->coverPanel()->descriptionLabel()->text();
    // Several names begin with this text, such as "Saga of 1" and "Saga of 10", so rows remain.
    // The next filter then takes the list from some rows to none.
    page->filterEdit()->setText(QStringLiteral("Saga of 1"));
    QVERIFY(page->proxyModel()->rowCount() > 0);
    page->filterEdit()->setText(QStringLiteral("nothing like it"));
    QCOMPARE(page->proxyModel()->rowCount(), 0);
    QCOMPARE(page->coverPanel()->descriptionLabel()->text(), description);
    QVERIFY(!page->coverPanel()->coverLabel()->pixmap().isNull());

    page->filterEdit()->setText(QStringLiteral("Saga of"));
    // A body is set for a path whatever page is asked for, so the second page has to be put in
    // place before the button is pressed.
    m_fake->setBody(QStringLiteral("/search/"), FakeComicVine::listReply(slice(volumes, 100, 150), 150, 100, 100));
    page->paginator()->nextPageButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->requests().last().value(QStringLiteral("page")), QStringLiteral("2"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), page, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page->paginator()->currentPage(), 2, 20000);
    QCOMPARE(page->filterEdit()->text(), QStringLiteral("Saga of"));
    // The filter now hides a whole new page. Unlike a filter typed by the user, which leaves cover
    // and description as they were, this clears both and puts up the hint about the filter, since
    // the old ones belong to a volume of the previous page.
    QCOMPARE(page->proxyModel()->rowCount(), 0);
    QVERIFY(page->coverPanel()->coverLabel()->pixmap().isNull());
    QCOMPARE(page->coverPanel()->descriptionLabel()->text(),
             QStringLiteral("<font color='#AAAAAA'>Nothing found, clear the filter if any.</font>"));
}

void TestComicVineDialog::deckIsShownAndStored()
{
    toVolumePage({ comicAt(QStringLiteral("/Saga/1.cbz")) }, true);
    SelectVolume *page = m_dialog->selectVolumePage();
    // Waits for the page's own description first. If it arrived after the calls below, it would
    // overwrite what they set.
    QTRY_COMPARE_WITH_TIMEOUT(page->getSelectedVolumeInfo().description, QStringLiteral("<p>About Saga</p>"), 20000);
    // A description of nothing but blanks counts as missing, so the deck takes its place. Only the
    // text on screen gets the link style; the stored text keeps the link as it came, because it is
    // handed on with the selected volume.
    page->setDescription(
            QStringLiteral(R"({"results":{"id":43271,"description":" ","deck":"Only a <a href='/x'>deck</a>"}})"));
    QCOMPARE(page->coverPanel()->descriptionLabel()->text(),
             QStringLiteral("Only a <a style = 'color:#827A68; text-decoration:none;' href='/x'>deck</a>"));
    QCOMPARE(page->getSelectedVolumeInfo().description, QStringLiteral("Only a <a href='/x'>deck</a>"));
    // Neither: the text says so and the stored description stays.
    page->setDescription(QStringLiteral(R"({"results":{"id":43271}})"));
    QCOMPARE(page->coverPanel()->descriptionLabel()->text(), QStringLiteral("volume description unavailable"));
    QCOMPARE(page->getSelectedVolumeInfo().description, QStringLiteral("Only a <a href='/x'>deck</a>"));
    // Another volume's description is never handed on as this one's.
    page->setDescription(QStringLiteral(R"({"results":{"id":90002,"description":"Of Sagas"}})"));
    QCOMPARE(page->getSelectedVolumeInfo().description, QString());
}

// The matched number is the smaller of the two counts and the missing number is the surplus of
// issues, never below zero: 3 comics and 5 issues give 3 and 2, while 5 comics and 3 issues give 3
// and 0.
void TestComicVineDialog::lineUp_data()
{
    QTest::addColumn<int>("comics");
    QTest::addColumn<int>("issues");
    QTest::addColumn<int>("matched");
    QTest::addColumn<int>("missing");

    QTest::newRow("three comics, five issues") << 3 << 5 << 3 << 2;
    QTest::newRow("five comics, three issues") << 5 << 3 << 3 << 0;
    QTest::newRow("as many") << 4 << 4 << 4 << 0;
}

void TestComicVineDialog::lineUp()
{
    QFETCH(int, comics);
    QFETCH(int, issues);
    QFETCH(int, matched);
    QFETCH(int, missing);

    QList<ComicRecord> records;
    for (int i = 0; i < comics; ++i)
        records.append(comicAt(QStringLiteral("/Saga/%1.cbz").arg(i + 1)));
    QJsonArray list;
    for (int i = 1; i <= issues; ++i)
        list.append(listIssue(3000 + i, QString::number(i), QStringLiteral("Chapter %1").arg(i), QString()));
    SortVolumeComics page;
    page.setData(records, QString::fromUtf8(FakeComicVine::listReply(list, issues, 100, 0)), QStringLiteral("43271"));
    page.setMissingIssuesOption(true);
    page.show();

    // Both tables get as many rows as the longer list, with blank rows to fill the shorter one. A
    // row thus always means one pairing, and rows with a blank on either side are left out of the
    // matches.
    const int rows = std::max(comics, issues);
    QCOMPARE(page.comicsTable()->model()->rowCount(), rows);
    QCOMPARE(page.issuesTable()->model()->rowCount(), rows);
    const auto matching = page.getMatchingInfo();
    QCOMPARE(matching.size(), matched);
    for (int i = 0; i < matched; ++i) {
        QCOMPARE(comicRecordFileName(matching[i].first), QStringLiteral("%1.cbz").arg(i + 1));
        QCOMPARE(matching[i].second, QString::number(3001 + i));
    }
    QCOMPARE(page.getMissingIssues().size(), missing);
    QCOMPARE(page.missingIssuesCheck()->text(),
             QStringLiteral("Add the %1 other issue(s) of this volume as missing comics").arg(missing));
    QCOMPARE(page.missingIssuesCheck()->isEnabled(), missing > 0);
    QVERIFY(!page.addsMissingIssues());
    // A check box can be checked from code even while it is disabled. With no missing issues the
    // answer must therefore stay false although the box is checked.
    page.missingIssuesCheck()->setChecked(true);
    QCOMPARE(page.addsMissingIssues(), missing > 0);
    // Taking the option away wins over a box that is still checked.
    page.setMissingIssuesOption(false);
    QVERIFY(!page.addsMissingIssues());
}

void TestComicVineDialog::removingComicsMakesIssuesMissing()
{
    QList<ComicRecord> records;
    for (int i = 0; i < 3; ++i)
        records.append(comicAt(QStringLiteral("/Saga/%1.cbz").arg(i + 1)));
    QJsonArray list;
    for (int i = 1; i <= 5; ++i)
        list.append(listIssue(3000 + i, QString::number(i), QStringLiteral("Chapter %1").arg(i), QString()));
    SortVolumeComics page;
    page.setData(records, QString::fromUtf8(FakeComicVine::listReply(list, 5, 100, 0)), QStringLiteral("43271"));
    page.show();
    QCOMPARE(page.getMissingIssues().size(), 2);

    // Selects whole rows 0 and 1, the comics 1.cbz and 2.cbz, as the actions work on the selection
    // of the table.
    page.comicsTable()->selectionModel()->select(
            QItemSelection(page.comicsTable()->model()->index(0, 0), page.comicsTable()->model()->index(1, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QList<QAction *> actions = page.comicsTable()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("remove selected comics"));
    actions[0]->trigger();
    // One comic is left for five issues, so four are missing. The remaining comic also moves up to
    // the first row and is now paired with issue 3001, not with the 3003 it stood beside before.
    QCOMPARE(page.getMissingIssues().size(), 4);
    QCOMPARE(page.missingIssuesCheck()->text(),
             QStringLiteral("Add the 4 other issue(s) of this volume as missing comics"));
    QCOMPARE(page.getMatchingInfo().size(), 1);
    QCOMPARE(page.getMatchingInfo().first().second, QStringLiteral("3001"));
    QCOMPARE(comicRecordFileName(page.getMatchingInfo().first().first), QStringLiteral("3.cbz"));

    // The second action brings the removed comics back behind the one that stayed, so the order is
    // now 3, 1, 2 and not the original one.
    actions[1]->trigger();
    QCOMPARE(page.getMissingIssues().size(), 2);
    QCOMPARE(page.getMatchingInfo().size(), 3);

    // The move buttons move the selected block and keep it selected.
    auto *table = page.comicsTable();
    table->selectionModel()->select(QItemSelection(table->model()->index(1, 0), table->model()->index(2, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QList<ScrapperToolButton *> moves = page.findChildren<ScrapperToolButton *>();
    QCOMPARE(moves.size(), 2);
    // The two buttons are told apart by their appearance and not by the order in which
    // findChildren returns them; the one that looks like Left is the one that moves up.
    ScrapperToolButton *up = moves[0]->appearance() == ScrapperToolButton::Left ? moves[0] : moves[1];
    ScrapperToolButton *down = up == moves[0] ? moves[1] : moves[0];
    QCOMPARE(up->size(), QSize(18, 17));
    QCOMPARE(up->fillColor(), ThemeManager::instance().currentTheme().metadataScraperDialog.toolButtonAccentColor);
    // Two invalid colours would compare equal, so the compare above needs this check to mean that
    // the theme really supplied a colour.
    QVERIFY(up->fillColor().isValid());
    // Restoring gave 3, 1, 2, blank, blank; rows 1..2 go up, then twice down.
    up->click();
    QCOMPARE(page.getMatchingInfo().size(), 3);
    QCOMPARE(comicRecordFileName(page.getMatchingInfo()[0].first), QStringLiteral("1.cbz"));
    QCOMPARE(comicRecordFileName(page.getMatchingInfo()[1].first), QStringLiteral("2.cbz"));
    QCOMPARE(comicRecordFileName(page.getMatchingInfo()[2].first), QStringLiteral("3.cbz"));
    // The first step down gives 3, 1, 2 again, the second moves the block past a blank row: 3,
    // blank, 1, 2, blank. So 1.cbz stands beside 3003 and 2.cbz beside 3004, while 3002 and 3005
    // are the two missing issues. The second click works only because the block is still selected.
    down->click();
    down->click();
    const auto matching = page.getMatchingInfo();
    QCOMPARE(comicRecordFileName(matching[0].first) + matching[0].second, QStringLiteral("3.cbz3001"));
    QCOMPARE(comicRecordFileName(matching[1].first) + matching[1].second, QStringLiteral("1.cbz3003"));
    QCOMPARE(comicRecordFileName(matching[2].first) + matching[2].second, QStringLiteral("2.cbz3004"));
    QCOMPARE(page.getMissingIssues().size(), 2);
}

// Covers are scaled to a width of 180 and keep their shape: 540 * 180 / 360 is 270 and 300 * 180 /
// 400 is 135. Bytes that are no image give a fixed area of 180 x 280.
void TestComicVineDialog::coverSizes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("360 x 540") << image(QSize(360, 540)) << QSize(180, 270);
    QTest::newRow("400 x 300") << image(QSize(400, 300)) << QSize(180, 135);
    QTest::newRow("no image") << QByteArray("not an image at all") << QSize(180, 280);
}

void TestComicVineDialog::coverSizes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    SelectComic page;
    page.setCover(bytes);
    QCOMPARE(page.coverPanel()->coverLabel()->size(), size);
    SelectVolume volumes;
    volumes.setCover(bytes);
    QCOMPARE(volumes.coverPanel()->coverLabel()->minimumSize(), size);
}

// Takes one comic through the wizard and reads the result back from the library. The library paths
// are given to the dialog before it is shown, as the last step writes there.
void TestComicVineDialog::oneComicRunWritesAndAccepts()
{
    Library library;
    QVERIFY(library.create());
    serveIssues(3);
    m_dialog->setDatabasePath(library.dataFolder);
    m_dialog->setLibraryPath(library.root);
    const QList<ComicRecord> comics = library.sagaComics();
    toVolumePage({ comics[1] }, true, FolderId(library.sagaFolderId));
    m_dialog->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->selectComicPage(), 20000);

    // "back" returns to the volumes, "next" comes to the issues again.
    m_dialog->backButton()->click();
    // Going back is immediate, with no loading page in between, so no waiting is needed. Going
    // forward asks for the issues again and has to be waited for.
    QCOMPARE(m_dialog->content()->currentWidget(), m_dialog->selectVolumePage());
    m_dialog->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->selectComicPage(), 20000);

    SelectComic *issues = m_dialog->selectComicPage();
    // Row 1 is the second issue, id 3002 with the title "Chapter 2". Choosing a row other than the
    // first shows that the selection is used and not just the top of the list.
    issues->table()->setCurrentIndex(issues->table()->model()->index(1, 0));
    QCOMPARE(issues->getSelectedComicId(), QStringLiteral("3002"));
    const auto box = ModalAnswer::answerMessage();
    QSignalSpy accepted(m_dialog.get(), &QDialog::accepted);
    m_dialog->nextButton()->click();
    QCOMPARE(m_dialog->content()->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 20000);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MaintenanceFixtures::field(library.root, QStringLiteral("comicVineID"), QStringLiteral("b.cbz")),
             QStringLiteral("3002"));
    QCOMPARE(MaintenanceFixtures::field(library.root, QStringLiteral("title"), QStringLiteral("b.cbz")),
             QStringLiteral("Chapter 2"));
    QCOMPARE(MaintenanceFixtures::field(library.root, QStringLiteral("publisher"), QStringLiteral("b.cbz")),
             QStringLiteral("Image"));
    QTest::qWait(200);
    QVERIFY(!box->seen); // everything went well: no report
}

// Matches the three comics of the library with the first three issues and adds the other two as
// placeholders, each with a cover. The run must end without a message box.
void TestComicVineDialog::volumeRunWritesPlaceholdersWithoutReport()
{
    Library library;
    QVERIFY(library.create());
    serveIssues(5);
    m_dialog->setDatabasePath(library.dataFolder);
    m_dialog->setLibraryPath(library.root);
    // A fixed size keeps the screenshots the same size from run to run, whatever screen the test
    // runs on.
    m_dialog->resize(1188, 720);
    toVolumePage(library.sagaComics(), true, FolderId(library.sagaFolderId));
    // Cover and description arrive separately. Both are awaited so that the screenshot shows a
    // filled page; the picture is only saved and not compared with another.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->selectVolumePage()->coverPanel()->coverLabel()->pixmap().isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->selectVolumePage()->coverPanel()->descriptionLabel()->text(),
                              QStringLiteral("<p>About Saga</p>"), 20000);
    QVERIFY(m_dialog->grab().save(artefactPath(QStringLiteral("comic-vine-volumes"))));

    m_dialog->nextButton()->click();
    SortVolumeComics *lineUp = m_dialog->sortVolumeComicsPage();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), lineUp, 20000);
    QVERIFY(!lineUp->missingIssuesCheck()->isHidden());
    QCOMPARE(lineUp->getMissingIssues().size(), 2);
    lineUp->missingIssuesCheck()->setChecked(true);
    QVERIFY(m_dialog->grab().save(artefactPath(QStringLiteral("comic-vine-line-up"))));

    const auto box = ModalAnswer::answerMessage();
    QSignalSpy accepted(m_dialog.get(), &QDialog::accepted);
    m_dialog->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 30000);
    for (const char *name : { "a.cbz", "b.cbz", "c.cbz" })
        QVERIFY(!MaintenanceFixtures::field(library.root, QStringLiteral("comicVineID"), QString::fromLatin1(name))
                         .isEmpty());
    QCOMPARE(library.sql(QStringLiteral("SELECT comicVineID FROM placeholder ORDER BY comicVineID")),
             (QStringList { "3004", "3005" }));
    QCOMPARE(library.placeholderCovers().size(), 2);
    QTest::qWait(200);
    QVERIFY(!box->seen);
}

// Closes the dialog while the details of the missing issues are still being fetched. Neither the
// placeholders nor the comics that were already paired may be written, so the run has to be all or
// nothing up to this point.
void TestComicVineDialog::closingDuringMissingIssuesWritesNothing()
{
    Library library;
    QVERIFY(library.create());
    serveIssues(5);
    // Holds back the detail of the last missing issue for 1.5 seconds, which leaves time to close
    // the dialog in the middle of the run. It has to come after serveIssues, which sets an
    // immediate reply for the same path.
    m_fake->setDelayed(QStringLiteral("/issue/4000-3005/"), issueDetail(listIssue(3005, "5", "Chapter 5", QString())),
                       1500);
    m_dialog->setDatabasePath(library.dataFolder);
    toVolumePage(library.sagaComics(), true, FolderId(library.sagaFolderId));
    m_dialog->nextButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->content()->currentWidget(), m_dialog->sortVolumeComicsPage(), 20000);
    m_dialog->sortVolumeComicsPage()->missingIssuesCheck()->setChecked(true);
    const QStringList before = library.dump(QStringLiteral("comic_info"));

    const auto box = ModalAnswer::answerMessage();
    QSignalSpy accepted(m_dialog.get(), &QDialog::accepted);
    QSignalSpy rejected(m_dialog.get(), &QDialog::rejected);
    m_dialog->nextButton()->click();
    // The request for issue 3005 shows that the run has reached the missing issues. Closing on a
    // fixed delay instead could hit an earlier or a later step.
    QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(m_fake->requests().begin(), m_fake->requests().end(),
                        [](const auto &request) { return request.path == QStringLiteral("/issue/4000-3005/"); }),
            20000);
    m_dialog->closeButton()->click();
    QCOMPARE(rejected.size(), 1);
    // Closing does not end a job at once. Only when none is running any more is it certain that
    // nothing will be written after the checks below.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->jobsRunning(), 20000);
    QTest::qWait(300);
    QCOMPARE(accepted.size(), 0);
    QVERIFY(!box->seen);
    // Compares the whole table with its state before the run, so a change to any comic would show
    // and not only a change to the three that were paired.
    QCOMPARE(library.dump(QStringLiteral("comic_info")), before);
    QVERIFY(library.sql(QStringLiteral("SELECT id FROM placeholder")).isEmpty());
    QVERIFY(library.placeholderCovers().isEmpty());
}

// Supplies main() with an application object and runs the class. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestComicVineDialog)
#include "tst_comicvinedialog.moc"
