// The information view's real scene on a display: the cover flow, the comic
// information panel with its marks written to the library, drops, the theme's
// images, and no resource fetched from the network. Every scene warning fails
// the test; screenshots of both layouts in a light and a dark theme are kept.

#include "info_view/infoviewfixture.h"
#include "scenefixture.h"

#include "comics_views/localonlynetworkaccessmanagerfactory.h"
#include "library_comics_views/gldriver.h"
#include "models/comicitemaccessors.h"
#include "support/displaytest.h"
#include "support/windowwait.h"

#include <QDesktopServices>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Catches what the scene hands to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Shared by all the tests through the one catcher of the test object, so init() empties it;
    // that is why a size of 1 in comicVineLink() means one link opened by that very data row.
    QList<QUrl> urls;
public slots:
    // Found by its name: setUrlHandler() gets the string "open" and calls it through the
    // meta-object. It has to stay a slot with one QUrl argument; a rename compiles but nothing
    // would arrive here.
    void open(const QUrl &url) { urls << url; }
};

// The items of that name under root, in the visual tree.
QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    // Depth first, a match before its own descendants. Walking childItems() also reaches delegates
    // that a view or repeater made, which findChild() may miss because it follows QObject parents.
    // A null root gives an empty list, on which litStars() relies.
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << findItems(child, name);
    }
    return found;
}

// The view with lookups by object name, so that a test speaks of panel items rather than of the
// scene's structure. The model given to show() is passed by address and must outlive this object.
struct ShownInfoView
{
    explicit ShownInfoView(int width, int height = 760)
    {
        view.setWindowTitle(QStringLiteral("Information view"));
        view.resize(width, height);
    }
    bool show(ComicModel &model)
    {
        view.setModel(&model);
        // On a busy machine the window manager may take its time with focus
        // and frame; what the scene needs is to be exposed.
        return DisplayTest::showAndWait(&view)
                || QTest::qWaitForWindowExposed(view.windowHandle(), TestSupport::windowWaitMs);
    }
    // Null if there is no such item or if it is not a visual one.
    QQuickItem *item(const char *name) const { return qobject_cast<QQuickItem *>(view.item(name)); }
    // The item of that name under the panel.
    QQuickItem *panelItem(const char *name) const
    {
        // Searches the QObject children of the panel at any depth; an item that exists elsewhere
        // in the scene is not found here.
        QQuickItem *panel = item("comicInfoView");
        return panel ? panel->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    QString panelText(const char *name) const
    {
        // The marker keeps a missing item apart from an item with an empty text: noComic() expects
        // an empty title, and a title that is not there at all must not satisfy it.
        QQuickItem *found = panelItem(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    bool panelShows(const char *name) const
    {
        // isVisible() is the effective visibility, so an item inside a hidden parent counts as
        // hidden. A missing item gives false too; a check that something is not shown says more
        // when the same name is also seen shown for another comic.
        QQuickItem *found = panelItem(name);
        return found && found->isVisible();
    }
    QPoint centreOf(QQuickItem *target) const
    {
        // Mouse events sent to the window take scene coordinates, while width and height are the
        // item's own, hence the mapping. It is computed at the time of the call, so the layout
        // must have settled before.
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    int litStars(const char *ratingName) const
    {
        QQuickItem *rating = panelItem(ratingName);
        // Counts lit stars without regard to their place: a rating of 3 lights star1 to star3 and
        // gives 3. A star that is not found counts as unlit, so 0 alone does not prove that the
        // stars exist.
        int lit = 0;
        for (int i = 1; i <= 5; ++i) {
            const QList<QQuickItem *> stars = findItems(rating, QStringLiteral("star%1").arg(i));
            if (!stars.isEmpty() && stars.first()->property("lit").toBool())
                ++lit;
        }
        return lit;
    }

    SceneInfoView view;
};

// The fixture library with the scene's metadata laid over it, and the view
// that shows its comics once the test has changed what it needs (show()
// reads them first).
struct DecoratedInfoView : InfoViewFixture
{
    // The base class is built before the view and destroyed after it, so the models it holds
    // outlive the view that points at them. The metadata goes into the library here, but the comic
    // model does not know it until show() reloads.
    explicit DecoratedInfoView(int width = 1000, int height = 760)
        : shown(width, height)
    {
        SceneFixture::decorate(library, f);
    }
    bool show()
    {
        // Has to come before the view gets the model; otherwise the first comic would be shown
        // with what was read before the decoration and the test's own changes.
        comics.reload();
        return shown.show(comics);
    }

    ShownInfoView shown;
};

// The first value of the first row, read straight from the database. If the statement fails or
// finds no row the result is an invalid QVariant, which toInt() turns into 0. Inside QTRY_COMPARE
// it runs again at each poll, so a write that comes a little later is still seen.
QVariant scalar(DBHelperTest::Library &library, const QString &statement)
{
    library.reopen();
    QSqlQuery query(library.db());
    QVariant value;
    if (query.exec(statement) && query.next())
        value = query.value(0);
    // The statement is ended before the connection is given up, since the query object itself
    // lives on until the function returns.
    query.finish();
    library.release();
    return value;
}

quint64 infoIdOf(DBHelperTest::Library &library, quint64 comicId)
{
    return scalar(library, QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(comicId)).toULongLong();
}

// A comic's row depends on the model's order, so tests look it up by id instead of writing it
// down. The result is -1 when the id is not in the model, and an index made from that is invalid.
int comicRow(const ComicModel &model, quint64 comicId)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(ComicModel::IdRole).toULongLong() == comicId)
            return row;
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots, with init() before each data row and a slot ending in _data
// supplying the rows of its namesake. Tests that use the library build their own fixture, so a
// mark or metadata written by one does not reach the next.
class TestInfoScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The handler is registered with a pointer to the catcher, which dies with this object, so it
    // has to be taken back first.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void compactAtAndBelow650_data();
    void compactAtAndBelow650();
    void facts();
    void ratingHoverAndClick();
    void tickAndFavoriteWrittenThroughTheHelper();
    void noComic();
    void publisherHeading();
    void comicVineLink_data();
    void comicVineLink();
    void flowFollowsTheModel();
    void flowKeys();
    void flowCoversDecodedNearTheirShownSize();
    void restoreClampsARemovedComic();
    void drops();
    void themeChangeReloadsTheImages();
    void enginesRefuseTheNetwork();
    void synopsisImagesStayLocal();
    void screenshots_data();
    void screenshots();

private:
    UrlCatcher catcher;
};

void TestInfoScene::initTestCase()
{
    keepGlDriverLoaded();
    ThemeTestSupport::useLibraryApplicationNames();
    useBuiltinTheme(QStringLiteral("light"));
    // Only https addresses reach the catcher. A link opened with another scheme would leave its
    // list empty and fail the wait in comicVineLink().
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
}

void TestInfoScene::init()
{
    // A skip raised in init() skips the test about to run, so without a usable display no scene is
    // built.
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Set anew for each test because some leave another theme behind: the dark screenshots, and
    // the empty Theme() at the end of themeChangeReloadsTheImages().
    useBuiltinTheme(QStringLiteral("light"));
    // Every message of the scenes is a fault: a binding on a missing value,
    // a missing image, a component that did not load, a remote image of a
    // synopsis answered with a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    catcher.urls.clear();
}

void TestInfoScene::compactAtAndBelow650_data()
{
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<bool>("compact");
    // The two sides of the limit: 650 is still compact, one pixel more is wide.
    QTest::newRow("650") << 650 << true;
    QTest::newRow("651") << 651 << false;
}

void TestInfoScene::compactAtAndBelow650()
{
    QFETCH(int, panelWidth);
    QFETCH(bool, compact);
    // The panel is the information container's width less 14.
    DecoratedInfoView fixture(panelWidth + 14);
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    // The width is polled because the scene is laid out after the window appears. The checks below
    // compare at once and depend on this wait.
    QTRY_COMPARE(shown.item("comicInfoView")->width(), qreal(panelWidth));
    QCOMPARE(shown.item("comicInfoView")->property("compact").toBool(), compact);
    // Both layouts' items are checked in each row, so that a panel showing the two sets of marks
    // together, or neither, fails.
    QCOMPARE(shown.panelShows("compactMarks"), compact);
    QCOMPARE(shown.panelShows("wideReadColumn"), !compact);
    QCOMPARE(shown.panelShows("wideInfoRating"), !compact);
    // In the compact layout the marks stand above the title.
    QQuickItem *title = shown.panelItem("infoTitle");
    // Each layout has a rating item of its own, and only the one on show has a meaningful
    // position.
    QQuickItem *rating = shown.panelItem(compact ? "compactInfoRating" : "wideInfoRating");
    const qreal titleTop = title->mapToScene(QPointF(0, 0)).y();
    const qreal ratingBottom = rating->mapToScene(QPointF(0, rating->height())).y();
    // One comparison for both rows: in the compact layout the rating must end at or above the
    // title's top, in the wide one it must not, so the expected value is the flag itself.
    QCOMPARE(ratingBottom <= titleTop, compact);
}

void TestInfoScene::facts()
{
    DecoratedInfoView fixture;
    // Written before show(), which reloads the model; a change made afterwards would not be in the
    // comic the panel shows.
    fixture.library.reopen();
    fixture.library.exec(QStringLiteral("UPDATE comic_info SET numPages = 24 WHERE id = %1")
                                 .arg(fixture.library.comicInfoIdOf(fixture.f.c3)));
    fixture.library.release();
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;

    // c1: everything it has, in the facts and the sections.
    QCOMPARE(shown.panelText("infoTitle"), QStringLiteral("#1 - The Long Road (Saga)"));
    QCOMPARE(shown.panelText("infoNumber"), QStringLiteral("1/12"));
    QCOMPARE(shown.panelText("infoVolume"), QStringLiteral("Volume 2"));
    QCOMPARE(shown.panelText("infoPages"), QStringLiteral("20 pages"));
    QVERIFY(shown.panelShows("infoStoryArc"));
    QVERIFY(shown.panelShows("infoSynopsis"));
    // The heading's name is passed as the message, since the line number is the same for every
    // turn of the loop.
    for (const char *heading : { "charactersHeading", "mainCharacterHeading", "teamsHeading", "locationsHeading",
                                 "authorsHeading", "publisherHeading" })
        QVERIFY2(shown.panelShows(heading), heading);

    // c3: a number without a count, 24 pages, no sections.
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.c3), 0));
    // The number is waited for first. Once it reads "3/" the panel has moved on from c1, and the
    // checks that follow no longer see the old comic's facts.
    QTRY_COMPARE(shown.panelText("infoNumber"), QStringLiteral("3/"));
    QCOMPARE(shown.panelText("infoPages"), QStringLiteral("24 pages"));
    QVERIFY(!shown.panelShows("infoVolume"));
    QVERIFY(!shown.panelShows("infoSynopsis"));
    QVERIFY(!shown.panelShows("charactersHeading"));
    QVERIFY(!shown.panelShows("authorsHeading"));

    // A placeholder has no page count: the item is hidden.
    shown.view.setCurrentIndex(fixture.comics.index(3, 0));
    // The title has to change before the page count is looked at: until then the panel still holds
    // c3 with its 24 pages.
    QTRY_VERIFY(shown.panelText("infoTitle").contains(QStringLiteral("Five")));
    QVERIFY(!shown.panelShows("infoPages"));
    QVERIFY(shown.panelShows("infoNumber"));
}

void TestInfoScene::ratingHoverAndClick()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    // c3 is rated 3; c1 not at all.
    const int c3 = comicRow(fixture.comics, fixture.f.c3);
    // Starting with the rated comic shows that the stars can be found and lit. The 0 expected for
    // c1 afterwards then means unrated, not missing.
    shown.view.setCurrentIndex(fixture.comics.index(c3, 0));
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 3);
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.c1), 0));
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 0);

    QQuickItem *rating = shown.panelItem("wideInfoRating");
    // value(0) gives null for an empty list where first() would assert, so a missing star is
    // reported by the check below instead of ending the program.
    QQuickItem *star3 = findItems(rating, QStringLiteral("star3")).value(0);
    QQuickItem *star5 = findItems(rating, QStringLiteral("star5")).value(0);
    QVERIFY(star3 && star5);
    // Hovering previews a rating: c1 has none, yet with the pointer on star5 all five are lit, and
    // moving back to star3 lowers it to 3. Nothing is clicked so far.
    QTest::mouseMove(shown.view.scene(), shown.centreOf(star5));
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 5);
    QTest::mouseMove(shown.view.scene(), shown.centreOf(star3));
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 3);
    // Leaving the stars brings the rating back.
    QTest::mouseMove(shown.view.scene(), QPoint(5, 400));
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 0);

    // The pointer had left the stars, so it is moved back before the click, as a user's would be.
    QTest::mouseMove(shown.view.scene(), shown.centreOf(star3));
    QTest::mouseClick(shown.view.scene(), Qt::LeftButton, {}, shown.centreOf(star3));
    const quint64 c1Info = infoIdOf(fixture.library, fixture.f.c1);
    QTRY_COMPARE(
            scalar(fixture.library, QStringLiteral("SELECT rating FROM comic_info WHERE id = %1").arg(c1Info)).toInt(),
            3);
    QTest::mouseMove(shown.view.scene(), QPoint(5, 400));
    // With the pointer on star3 three stars would be lit by the hover alone. Away from the stars
    // the same number can only come from the rating just saved; the same move gave 0 before the
    // click.
    QTRY_COMPARE(shown.litStars("wideInfoRating"), 3);
}

void TestInfoScene::tickAndFavoriteWrittenThroughTheHelper()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    const QString c1Info = QString::number(infoIdOf(fixture.library, fixture.f.c1));
    const QString readOfC1 = QStringLiteral("SELECT read FROM comic_info WHERE id = ") + c1Info;
    // A favourite is a row in the table that links comics with default lists, not a column of the
    // comic. The count is therefore 1 for a favourite and 0 once the mark is taken away.
    const QString favoriteC1 = QStringLiteral("SELECT count(*) FROM comic_default_reading_list "
                                              "WHERE default_reading_list_id = 1 AND comic_id = %1")
                                       .arg(fixture.f.c1);
    // Both clicks toggle, so the starting state is fixed first: c1 is unread and a favourite. The
    // tick must then go from 0 to 1 and the favourite from 1 to 0.
    QCOMPARE(scalar(fixture.library, readOfC1).toInt(), 0);
    QCOMPARE(scalar(fixture.library, favoriteC1).toInt(), 1);

    QTest::mouseClick(shown.view.scene(), Qt::LeftButton, {}, shown.centreOf(shown.panelItem("wideInfoTick")));
    QTRY_COMPARE(scalar(fixture.library, readOfC1).toInt(), 1);
    QTest::mouseClick(shown.view.scene(), Qt::LeftButton, {}, shown.centreOf(shown.panelItem("wideInfoFavorites")));
    QTRY_COMPARE(scalar(fixture.library, favoriteC1).toInt(), 0);
    // The database and the item are separate witnesses: the row may be gone a moment before the
    // scene has heard of it, so the item is polled as well.
    QTRY_VERIFY(!shown.panelItem("wideInfoFavorites")->property("active").toBool());
    QVERIFY(shown.panelItem("wideInfoTick")->property("read").toBool());
}

void TestInfoScene::noComic()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    shown.view.updateInfoForIndex(-1);
    // The scene must be given a null comic, not the last one shown; its bindings have to cope with
    // that without a warning, which would fail the test.
    QVERIFY(!shown.view.context("comicInfo").value<QObject *>());
    QTRY_COMPARE(shown.panelText("infoTitle"), QString());
    for (const char *fact : { "infoVolume", "infoNumber", "infoPages", "infoComicVineLink", "infoSynopsis",
                              "charactersHeading", "authorsHeading", "publisherHeading" })
        QVERIFY2(!shown.panelShows(fact), fact);
    // Without a comic the facts disappear but the marks stay enabled, with no star lit.
    for (const char *control : { "wideInfoTick", "wideInfoFavorites", "wideInfoRating" })
        QVERIFY2(shown.panelItem(control)->isEnabled(), control);
    QCOMPARE(shown.litStars("wideInfoRating"), 0);
}

void TestInfoScene::publisherHeading()
{
    DecoratedInfoView fixture;
    fixture.library.reopen();
    // Comic one gets its language before show() reads the library, so that it differs from c3 by a
    // second fact that still does not call for the heading.
    SceneFixture::setMetadata(fixture.library, fixture.f.one, { { MetadataField::LanguageISO, QStringLiteral("en") } });
    fixture.library.release();
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;

    // c3 has only its type; one a type and a language.
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.c3), 0));
    // Waiting for a text that the selected comic does have proves that the panel has caught up;
    // the absence of the heading is only worth checking after that. c1 at the end shows the
    // heading, so its name is right.
    QTRY_VERIFY(shown.panelShows("typeText"));
    QVERIFY(!shown.panelShows("publisherHeading"));
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.one), 0));
    QTRY_VERIFY(shown.panelShows("languageText"));
    QVERIFY(!shown.panelShows("publisherHeading"));
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.c1), 0));
    QTRY_VERIFY(shown.panelShows("publisherHeading"));
}

void TestInfoScene::comicVineLink_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    // The id is put after "4000-" in the path. An empty path in the second row tells the test to
    // check the shape of the address instead of its exact text.
    QTest::newRow("plain id") << QStringLiteral("123456") << QStringLiteral("/comic/4000-123456/");
    QTest::newRow("id with a path and a query") << QStringLiteral("1/../x?y") << QString();
}

void TestInfoScene::comicVineLink()
{
    QFETCH(QString, id);
    QFETCH(QString, path);
    DecoratedInfoView fixture;
    fixture.library.reopen();
    SceneFixture::setMetadata(fixture.library, fixture.f.c1, { { MetadataField::ComicVineID, id } });
    fixture.library.release();
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;

    QTRY_VERIFY(shown.panelShows("infoComicVineLink"));
    QQuickItem *link = shown.panelItem("infoComicVineLink");
    // The text without its right padding is what the pointer finds.
    const QPoint onText = link->mapToScene(QPointF(10, link->height() / 2)).toPoint();
    QTest::mouseClick(shown.view.scene(), Qt::LeftButton, {}, onText);
    // The handler is reached through the scene, so the address is waited for. The size is compared
    // rather than tested for being non-empty, so a click that opened two would fail.
    QTRY_COMPARE(catcher.urls.size(), 1);
    const QUrl opened = catcher.urls.first();
    QCOMPARE(opened.host(), QStringLiteral("comicvine.gamespot.com"));
    QVERIFY2(opened.path().startsWith(QStringLiteral("/comic/4000-")), qPrintable(opened.toString()));
    // The id of the second row contains a question mark. It must stay part of the path; unescaped
    // it would start a query and leave "y" here.
    QVERIFY(opened.query().isEmpty());
    // A well-formed path has three slashes: before "comic", before "4000-" and at the end. The id
    // 1/../x?y brings two of its own, which must be escaped to count as text. The fully encoded
    // form keeps such escapes, so the count stays 3 only if the id has added no path segments.
    if (!path.isEmpty())
        QCOMPARE(opened.path(), path);
    else
        QCOMPARE(opened.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 3);

    // Without an id there is no link.
    shown.view.setCurrentIndex(fixture.comics.index(comicRow(fixture.comics, fixture.f.c3), 0));
    QTRY_VERIFY(!shown.panelShows("infoComicVineLink"));
}

void TestInfoScene::flowFollowsTheModel()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QCOMPARE(shown.item("list")->property("currentIndex").toInt(), 0);
    QCOMPARE(shown.view.currentIndex().row(), 0);
    // The selection follows the current comic: one row, without the test having selected anything.
    QCOMPARE(shown.view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(shown.view.context("comic_info_index").toInt(), 0);
    QCOMPARE(shown.panelText("infoTitle"), QStringLiteral("#1 - The Long Road (Saga)"));
    // The background is made from the cover of the current comic, which at the start is row 0.
    QCOMPARE(shown.view.context("backgroundImage").toUrl(),
             fixture.comics.index(0, 0).data(ComicModel::CoverPathRole).toUrl());
    QTRY_VERIFY(shown.item("flow")->findChild<QQuickItem *>(QStringLiteral("flowBackground"))->isVisible());

    // An empty folder: nothing current, no background.
    shown.view.setModel(&fixture.empty);
    // The list drops its delegates in its own time, hence the poll; the background address must be
    // empty by then, not left over from the previous folder.
    QTRY_COMPARE(shown.item("list")->property("count").toInt(), 0);
    QCOMPARE(shown.view.context("backgroundImage").toUrl(), QUrl());
}

// The fixture's covers are 300 x 450: the flow shows them smaller, and
// decodes them near that size rather than whole.
void TestInfoScene::flowCoversDecodedNearTheirShownSize()
{
    DecoratedInfoView fixture(1000, 700);
    QVERIFY(fixture.show());
    // Item sizes are in logical pixels, the decoded picture is in physical ones. On a display with
    // a ratio of 2 an item 200 high needs 400 pixels.
    const qreal ratio = fixture.shown.view.windowHandle()->devicePixelRatio();
    const QList<QQuickItem *> covers = findItems(fixture.shown.item("list"), QStringLiteral("flowCover"));
    QVERIFY(!covers.isEmpty());
    int files = 0;
    for (QQuickItem *cover : covers) {
        // An image has no picture size until it has loaded, so each cover must be ready before its
        // implicit size is read.
        QTRY_COMPARE(cover->property("status").toInt(), 1);
        // A picture from the program's resources is not one of the library's cover files and says
        // nothing about how those are decoded.
        if (cover->property("source").toUrl().scheme() == QLatin1String("qrc"))
            continue;
        ++files;
        QVERIFY2(cover->height() * ratio <= 354, qPrintable(QString::number(cover->height())));
        // The implicit size follows the decoded picture. It must be at least what the display
        // shows, or the cover would be blurred by enlarging, and below the file's 450, or the
        // whole picture would have been decoded.
        QVERIFY(cover->implicitWidth() >= cover->width() * ratio);
        QVERIFY(cover->implicitHeight() >= cover->height() * ratio);
        QVERIFY2(cover->implicitHeight() < 450, qPrintable(QString::number(cover->implicitHeight())));
    }
    // If every cover came from the resources the loop would have checked nothing and still passed.
    QVERIFY(files > 0);
}

void TestInfoScene::flowKeys()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QQuickItem *list = shown.item("list");
    shown.view.focusView(Qt::OtherFocusReason);
    // An item has active focus only while its window is the active one, so focusing the view is
    // not enough. The keys wait for both.
    shown.view.scene()->requestActivate();
    QTRY_VERIFY(list->hasActiveFocus());
    QQuickWindow *window = shown.view.scene();

    // At the first comic Left has nowhere to go: the index stays at 0 and does not wrap to the
    // end.
    QTest::keyClick(window, Qt::Key_Left);
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QTest::keyClick(window, Qt::Key_Right);
    QTRY_COMPARE(shown.view.currentIndex().row(), 1);
    QCOMPARE(shown.view.context("comic_info_index").toInt(), 1);
    // With a modifier the arrow keys are not the flow's: after these two presses the index is
    // still 1.
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    // From row 1 six presses reach row 7 at most, so this holds for a model of up to eight rows.
    // The presses left over at the last comic must be ignored.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(list->property("currentIndex").toInt(), fixture.comics.rowCount() - 1);
    QTest::keyClick(window, Qt::Key_Up);
    QCOMPARE(list->property("currentIndex").toInt(), fixture.comics.rowCount() - 2);
}

void TestInfoScene::restoreClampsARemovedComic()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    // A saved state that fits nothing any more: no comic has this id, and row 40 is beyond the end
    // of the fixture. The view must settle on the last row rather than on none.
    ContentViewState state;
    state.currentItem.kind = ContentViewAnchor::Comic;
    state.currentItem.comicRowId = ComicId(999999);
    state.scrollRow = 40;
    shown.view.restoreViewState(state);
    const int last = fixture.comics.rowCount() - 1;
    QCOMPARE(shown.view.currentIndex().row(), last);
    // The view's own index is set at once; the list in the scene and the panel's index follow it
    // and are polled.
    QTRY_COMPARE(shown.item("list")->property("currentIndex").toInt(), last);
    QTRY_COMPARE(shown.view.context("comic_info_index").toInt(), last);
}

void TestInfoScene::drops()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(SceneFixture::writeCover(image, QStringLiteral("new"), Qt::red, QSize(30, 45)));
    const QString archive = dir.filePath(QStringLiteral("new.cbz"));
    QFile file(archive);
    // The archive is left empty: the file exists under its name, and the drop is judged without
    // any content to read.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Both spies stay attached for the whole test, so each drop is also checked for not raising
    // the other signal.
    QSignalSpy covers(&shown.view, &ComicsView::customComicCoverRequested);
    QSignalSpy copies(&shown.view, &ComicsView::copyComicsToCurrentFolder);
    QQuickWindow *window = shown.view.scene();
    // Sends the enter, move and drop events straight to the window, in the order a real drag
    // would. The mime data is only borrowed by the events, so it has to live until the last one.
    // The answer is what the scene said to the move; the drop is sent even after a refusal, to
    // show that it then has no effect.
    const auto drop = [&](const QString &path, Qt::DropAction action) {
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        const QPointF at(300, 400);
        QDragEnterEvent enter(at.toPoint(), action, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at.toPoint(), action, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        const bool accepted = move.isAccepted();
        QDropEvent dropped(at, action, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        return accepted;
    };

    QVERIFY(drop(image, Qt::CopyAction));
    QCOMPARE(covers.size(), 1);
    QCOMPARE(covers.first().at(1).toString(), image);
    // Nothing was selected, so the current comic is the first one, and the cover is requested for
    // its id.
    QCOMPARE(covers.first().at(0).value<ComicRowId>(), comicRowIdOf(fixture.comics.items().at(0)));

    QVERIFY(drop(archive, Qt::CopyAction));
    QCOMPARE(copies.size(), 1);
    // The same archive offered as a move is refused, and the counts stay as they were: files are
    // only ever taken as copies.
    QVERIFY(!drop(archive, Qt::MoveAction));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(covers.size(), 1);
}

void TestInfoScene::themeChangeReloadsTheImages()
{
    DecoratedInfoView fixture;
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QQuickItem *shadow = shown.item("top_shadow");
    // The query carries a time stamp. Images are cached by address, so without a new one a changed
    // file under the same name would not be loaded again.
    const QUrl before = shadow->property("source").toUrl();
    QVERIFY(before.hasQuery());
    QTRY_COMPARE(shadow->property("status").toInt(), 1); // Image.Ready
    // A later time stamp, even for the same theme.
    QTest::qWait(5);
    useBuiltinTheme(QStringLiteral("light"));
    QTRY_VERIFY(shadow->property("source").toUrl() != before);
    // Only the stamp differs; the picture's own address is the same, as the theme is.
    QCOMPARE(shadow->property("source").toUrl().adjusted(QUrl::RemoveQuery), before.adjusted(QUrl::RemoveQuery));
    QTRY_COMPARE(shadow->property("status").toInt(), 1);

    // No theme's pictures: no image at all, and nothing for the scene to
    // decode (a bare time query would be resolved against the scene's file).
    ThemeManager::instance().setTheme(Theme());
    QTRY_COMPARE(shadow->property("source").toUrl(), QUrl());
    QCOMPARE(shadow->property("status").toInt(), 0); // Image.Null
    for (const char *name : { "infoIndicator", "infoShadow" })
        QCOMPARE(shown.item(name)->property("status").toInt(), 0);
}

void TestInfoScene::enginesRefuseTheNetwork()
{
    // It really listens on a local port, so a request that got past the factory would be counted
    // instead of merely failing.
    SceneFixture::ConnectionCounter listener;
    LocalOnlyNetworkAccessManagerFactory factory;
    // Parent of the manager, and declared after the factory so that it goes first, taking the
    // manager and its replies along.
    QObject owner;
    QNetworkAccessManager *manager = factory.create(&owner);
    QNetworkReply *remote
            = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/x.png").arg(listener.port()))));
    QSignalSpy remoteDone(remote, &QNetworkReply::finished);
    // The reply may have finished before the spy was attached, in which case waiting for the
    // signal would run into the timeout; hence the look at isFinished() first.
    QVERIFY(remote->isFinished() || remoteDone.wait(10000));
    // Answered here with a picture that decodes, a clear pixel, so that a
    // rich text has nothing to warn about.
    QCOMPARE(remote->error(), QNetworkReply::NoError);
    const QImage answer = QImage::fromData(remote->readAll());
    QCOMPARE(answer.size(), QSize(1, 1));
    QCOMPARE(qAlpha(answer.pixel(0, 0)), 0);

    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("local");
    local.close();
    QNetworkReply *file = manager->get(QNetworkRequest(QUrl::fromLocalFile(local.fileName())));
    QSignalSpy fileDone(file, &QNetworkReply::finished);
    QVERIFY(fileDone.wait(10000));
    QCOMPARE(file->error(), QNetworkReply::NoError);
    QCOMPARE(file->readAll(), QByteArray("local"));

    // The grid hands list icons over as data: URLs; they contact nothing.
    QNetworkReply *embedded = manager->get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain;base64,aW5saW5l"))));
    QSignalSpy embeddedDone(embedded, &QNetworkReply::finished);
    QVERIFY(embedded->isFinished() || embeddedDone.wait(10000));
    QCOMPARE(embedded->error(), QNetworkReply::NoError);
    QCOMPARE(embedded->readAll(), QByteArray("inline"));
    // Checked last, so that it covers the whole run of requests.
    QCOMPARE(listener.connections, 0);
}

void TestInfoScene::synopsisImagesStayLocal()
{
    SceneFixture::ConnectionCounter listener;
    DecoratedInfoView fixture;
    fixture.library.reopen();
    SceneFixture::setMetadata(
            fixture.library, fixture.f.c1,
            { { MetadataField::Synopsis, QStringLiteral("<p>Look: %1</p>").arg(listener.imageTag()) } });
    fixture.library.release();
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QTRY_VERIFY(shown.panelShows("infoSynopsis"));
    // The tag is still in the text that the panel got. Without this, a synopsis stripped of its
    // image would pass the connection check for the wrong reason.
    QVERIFY(shown.panelText("infoSynopsis").contains(QStringLiteral("127.0.0.1")));
    // The engine answers the image itself, with a picture that decodes:
    // no connection, and no warning (failOnWarning) for it.
    QTRY_VERIFY_WITH_TIMEOUT(SceneFixture::showsImageTagPicture(shown.item("infoSynopsis")), 20000);
    // Counted only after the picture is shown; earlier, zero connections could just mean that the
    // image had not been asked for yet.
    QCOMPARE(listener.connections, 0);
}

void TestInfoScene::screenshots_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("width");
    QTest::newRow("light wide") << QStringLiteral("light") << 1280;
    QTest::newRow("dark wide") << QStringLiteral("dark") << 1280;
    // The panel is 14 narrower than the view: 620 gives 606, below the limit of 650, while 1280
    // gives 1266 and the wide layout.
    QTest::newRow("light compact") << QStringLiteral("light") << 620;
    QTest::newRow("dark compact") << QStringLiteral("dark") << 620;
}

void TestInfoScene::screenshots()
{
    QFETCH(QString, theme);
    QFETCH(int, width);
    // Chosen before the view is built, so that the scene starts with this theme's colours and
    // images instead of changing to them.
    useBuiltinTheme(theme);
    DecoratedInfoView fixture(width, 900);
    QVERIFY(fixture.show());
    ShownInfoView &shown = fixture.shown;
    QTRY_VERIFY(shown.item("flow")->findChild<QQuickItem *>(QStringLiteral("flowBackground"))->isVisible());
    const QList<QQuickItem *> covers = findItems(shown.item("list"), QStringLiteral("flowCover"));
    QVERIFY(!covers.isEmpty());
    // A cover still loading would leave a gap in the picture that is kept.
    for (QQuickItem *cover : covers)
        QTRY_COMPARE(cover->property("status").toInt(), 1);
    // The covers are decoded; a few frames to show them.
    QTest::qWait(300);
    // An empty result means that no file was saved. The 700 here only picks the word for the
    // file's name and lies between the two widths used; the layout itself is decided by the scene.
    QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("info_view_%1_%2")
                                                 .arg(theme)
                                                 .arg(width < 700 ? QStringLiteral("compact") : QStringLiteral("wide")))
                     .isEmpty());
}

// Makes the application object and runs the tests. The moc file is included below because the
// classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestInfoScene)
#include "tst_infoscene.moc"
