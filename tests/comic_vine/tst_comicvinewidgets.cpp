// The scraper's small themed widgets: the paginator's texts and buttons, the
// description label's links, the line edit with its title inside, and that a
// theme change restyles them all.

#include "../gui/themetestsupport.h"

#include "comic_vine/scrapercheckbox.h"
#include "comic_vine/scraperlineedit.h"
#include "comic_vine/scraperresultspaginator.h"
#include "comic_vine/scraperscrolllabel.h"
#include "comic_vine/scrapertableview.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"
#include "support/windowwait.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

namespace {

// Receives what openLink hands to the desktop, so nothing is launched.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can tell no call, one call and repeated calls apart.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this method by the string "open", through the meta-object. It has to
    // stay a slot taking one QUrl: a rename still compiles, but the links would no longer arrive
    // here.
    void open(const QUrl &url) { opened.append(url); }
};

// Switches the theme of the ThemeManager singleton, so the change outlasts the calling test. A
// test that leaves another theme in place changes what the later ones see.
void useTheme(const QString &name)
{
    ThemeManager::instance().setTheme(themeFromJson(ThemeTestSupport::builtinThemeJson(name)));
}

} // namespace

// The slots run in the order of their declaration, in one process and against one shared theme.
// Tests that switch the theme therefore end on "light", the theme initTestCase sets.
class TestComicVineWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paginatorShowsCountAndPages_data();
    void paginatorShowsCountAndPages();
    void paginatorAsksForPages();
    void openLinkResolvesAgainstTheSite_data();
    void openLinkResolvesAgainstTheSite();
    void scrollLabelTexts();
    void lineEditTextStartsAfterTheTitle();
    void unthemedLineEditHasNoStyle();
    void themeChangeRestylesEveryWidget();
};

// Runs once before the other tests, so widgets built without choosing a theme of their own find
// the light one in place.
void TestComicVineWidgets::initTestCase()
{
    ThemeTestSupport::useLibraryApplicationNames();
    useTheme(QStringLiteral("light"));
}

// The page numbers follow from the response: the total divided by the limit, rounded up, gives the
// page count, and offset / limit + 1 gives the current page. With 250 results at 100 a page there
// are 3 pages, and offset 0 is page 1.
void TestComicVineWidgets::paginatorShowsCountAndPages_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("paged");

    QTest::newRow("page 1 of 3") << R"({"status_code":1,"limit":100,"offset":0,"number_of_total_results":250})"
                                 << "Number of volumes found: 250"
                                 << "page 1 of 3" << false << true << true;
    // Offset 200 at 100 a page is page 200 / 100 + 1 = 3, the last one, so going back is possible
    // and going on is not.
    QTest::newRow("page 3 of 3") << R"({"status_code":1,"limit":100,"offset":200,"number_of_total_results":250})"
                                 << "Number of volumes found: 250"
                                 << "page 3 of 3" << true << false << true;
    // 40 results fit in one page of 100. The page label still receives its text, but it and both
    // buttons are hidden, which is what the last column says.
    QTest::newRow("a single page") << R"({"status_code":1,"limit":100,"offset":0,"number_of_total_results":40})"
                                   << "Number of volumes found: 40"
                                   << "page 1 of 1" << false << false << false;
}

void TestComicVineWidgets::paginatorShowsCountAndPages()
{
    QFETCH(QString, json);
    QFETCH(QString, count);
    QFETCH(QString, pages);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    QFETCH(bool, paged);

    ScraperResultsPaginator paginator;
    paginator.setItemsLabel(QStringLiteral("volumes"));
    // isVisible() is true for a child only when its parents are shown too. Without this call the
    // rows that expect visible page controls would fail.
    paginator.show();
    paginator.updateFromResponse(json);
    QCOMPARE(paginator.numElementsLabel()->text(), count);
    QCOMPARE(paginator.numPagesLabel()->text(), pages);
    QCOMPARE(paginator.previousPageButton()->isEnabled(), previous);
    QCOMPARE(paginator.nextPageButton()->isEnabled(), next);
    QCOMPARE(paginator.numPagesLabel()->isVisible(), paged);
    QCOMPARE(paginator.previousPageButton()->isVisible(), paged);
    QCOMPARE(paginator.nextPageButton()->isVisible(), paged);
    // The count stays visible even when a single page hides the rest.
    QVERIFY(paginator.numElementsLabel()->isVisible());
}

// Covers the texts before and after a response, and that each button asks for its page by a
// signal; the test answers neither request.
void TestComicVineWidgets::paginatorAsksForPages()
{
    ScraperResultsPaginator paginator;
    // Until a response arrives the label shows the unfilled pattern, with "volumes" as the noun in
    // use when none was set.
    QCOMPARE(paginator.numElementsLabel()->text(), QStringLiteral("Number of volumes found: %1"));
    paginator.setItemsLabel(QStringLiteral("issues"));
    // Offset 100 at 100 a page is the second of three pages. A middle page is needed here because
    // click() does nothing on a disabled button, and on the first or last page one of the two
    // signals would not come.
    paginator.updateFromResponse(
            QStringLiteral(R"({"status_code":1,"limit":100,"offset":100,"number_of_total_results":250})"));
    QCOMPARE(paginator.currentPage(), 2);
    QCOMPARE(paginator.numElementsLabel()->text(), QStringLiteral("Number of issues found: 250"));
    QSignalSpy next(&paginator, &ScraperResultsPaginator::loadNextPage);
    QSignalSpy previous(&paginator, &ScraperResultsPaginator::loadPreviousPage);
    paginator.nextPageButton()->click();
    paginator.previousPageButton()->click();
    QCOMPARE(next.size(), 1);
    QCOMPARE(previous.size(), 1);
    QVERIFY(!paginator.nextPageButton()->accessibleName().isEmpty());
}

// An empty "opened" means that the link must not be opened at all. The other rows name the full
// address expected at the desktop handler.
void TestComicVineWidgets::openLinkResolvesAgainstTheSite_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");

    QTest::newRow("site path") << "/saga/4050-43271/"
                               << "https://comicvine.gamespot.com/saga/4050-43271/";
    QTest::newRow("relative path") << "saga/4050-43271/"
                                   << "https://comicvine.gamespot.com/saga/4050-43271/";
    QTest::newRow("absolute https") << "https://comicvine.gamespot.com/a/"
                                    << "https://comicvine.gamespot.com/a/";
    QTest::newRow("absolute http elsewhere") << "http://example.org/x"
                                             << "http://example.org/x";
    QTest::newRow("at another host") << "@evil.example/steal"
                                     << "";
    QTest::newRow("at another host, deeper") << "user:pw@evil.example/x"
                                             << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("bare file scheme") << "file:/etc/passwd"
                                      << "";
}

void TestComicVineWidgets::openLinkResolvesAgainstTheSite()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);

    LinkCatcher catcher;
    // Handlers are registered per scheme and for the whole process. "file" and "javascript" are
    // included so that a link of these kinds that got through would be recorded as a failure and
    // not handed to the system.
    for (const char *scheme : { "http", "https", "file", "javascript" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    ScraperScrollLabel label;
    label.setText(QStringLiteral("<a href=\"%1\">link</a>").arg(link.toHtmlEscaped()));
    // Called directly with the raw link, so no mouse click on the rendered text has to be
    // simulated.
    label.openLink(link);
    // The checks below return from the function when they fail, so the handlers are removed first,
    // whatever the outcome.
    for (const char *scheme : { "http", "https", "file", "javascript" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    if (opened.isEmpty()) {
        // value(0) gives an empty QUrl for an empty list, where first() would be invalid. That
        // matters because the message may be built even when the check passes.
        QVERIFY2(catcher.opened.isEmpty(), qPrintable(catcher.opened.value(0).toString()));
    } else {
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().toString(), opened);
    }
}

// Follows one label through both kinds of text: setText aligns it to the left, setAltText centres
// it, and text() returns whichever was set last.
void TestComicVineWidgets::scrollLabelTexts()
{
    ScraperScrollLabel label;
    label.resize(300, 200);
    label.setText(QStringLiteral("A description"));
    QCOMPARE(label.label()->alignment(), Qt::AlignLeft | Qt::AlignTop);
    label.setAltText(QStringLiteral("loading description"));
    QCOMPARE(label.label()->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(label.text(), QStringLiteral("loading description"));
    QVERIFY(label.label()->wordWrap());
    QCOMPARE(label.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(label.label()->width() >= 168);
}

void TestComicVineWidgets::lineEditTextStartsAfterTheTitle()
{
    ScraperLineEdit edit(QStringLiteral("Series:"));
    edit.resize(300, 22);
    edit.show();
    // Positions are read only once the window is exposed, since resize and layout events may not
    // have been handled before that.
    QVERIFY(QTest::qWaitForWindowExposed(&edit, TestSupport::windowWaitMs));
    QCOMPARE(edit.height(), 22);
    const QLabel *title = edit.titleLabel();
    QCOMPARE(title->x(), 6);
    QVERIFY(title->isVisible());
    // Where the text is drawn: the style's contents rectangle, which the
    // style sheet's left padding moves past the title.
    QStyleOptionFrame option;
    // Copies the widget's rectangle, state and font into the option, which the style needs to work
    // out the contents rectangle.
    option.initFrom(&edit);
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    // QRect::right() is the last column inside the rectangle, x + width - 1. A title at x 6 that
    // is 40 wide ends at column 45, so text starting at 46 clears it.
    QVERIFY2(contents.left() >= title->geometry().right(),
             qPrintable(QStringLiteral("%1 < %2").arg(contents.left()).arg(title->geometry().right())));
    // The padding is the title's preferred width plus its left offset of 6, so a 40 wide title
    // gives "padding-left: 46". A change to the title's x has to change this sum as well.
    QVERIFY(edit.styleSheet().contains(QStringLiteral("padding-left: %1").arg(title->sizeHint().width() + 6)));
    // The accessible name is the title without its colon.
    QCOMPARE(edit.accessibleName(), QStringLiteral("Series"));
}

// Before a theme is built (a dialog made early, a test) the field has no
// template to fill and must not feed an empty one its padding.
void TestComicVineWidgets::unthemedLineEditHasNoStyle()
{
    // A default-constructed Theme replaces the one left by earlier tests, because the singleton
    // would otherwise still hold the light theme.
    ThemeManager::instance().setTheme(Theme());
    // QString::arg only prints a warning when its string has no place marker. This turns that
    // warning into a failure of the current test, so it has to be set before the field is built.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QString::arg")));
    ScraperLineEdit edit(QStringLiteral("Series:"));
    QVERIFY(edit.styleSheet().isEmpty());
    // The field already exists here, so this checks that it picks up a theme that arrives later.
    // It also puts the light theme back for the next test.
    useTheme(QStringLiteral("light"));
    QVERIFY(edit.styleSheet().contains(QStringLiteral("padding-left: ")));
}

void TestComicVineWidgets::themeChangeRestylesEveryWidget()
{
    useTheme(QStringLiteral("light"));
    ScraperResultsPaginator paginator;
    ScraperScrollLabel label;
    ScraperTableView table(nullptr);
    ScraperLineEdit edit(QStringLiteral("Series:"));
    ScraperCheckBox check(QStringLiteral("exact match"), nullptr);

    // Reads the styles afresh on each call. The checks below use positions in this list: 0 is the
    // count label, 2 and 3 are the buttons, 6 is the table and 9 the check box. Inserting an entry
    // means updating those numbers and the expected list.
    const auto styles = [&] {
        return QStringList { paginator.numElementsLabel()->styleSheet(),
                             paginator.numPagesLabel()->styleSheet(),
                             paginator.nextPageButton()->styleSheet(),
                             paginator.previousPageButton()->styleSheet(),
                             label.label()->styleSheet(),
                             label.styleSheet(),
                             table.styleSheet(),
                             edit.styleSheet(),
                             edit.titleLabel()->styleSheet(),
                             check.styleSheet() };
    };
    // This is a reference to the manager's theme and may not keep the light values once another is
    // set, so the comparisons with it all come before the switch to dark.
    const Theme &light = ThemeManager::instance().currentTheme();
    QCOMPARE(styles(),
             (QStringList {
                     light.metadataScraperDialog.labelStyleSheet, light.metadataScraperDialog.labelStyleSheet,
                     light.metadataScraperDialog.toolButtonStyleSheet, light.metadataScraperDialog.toolButtonStyleSheet,
                     light.metadataScraperDialog.linkLabelStyleSheet, light.metadataScraperDialog.scrollAreaStyleSheet,
                     light.metadataScraperDialog.tableStyleSheet,
                     QString(light.metadataScraperDialog.lineEditStyleSheet)
                             .arg(edit.titleLabel()->sizeHint().width() + 6),
                     light.metadataScraperDialog.plainLabelStyleSheet,
                     light.metadataScraperDialog.checkBoxStyleSheet }));
    // A list of copied strings, which stays as it is when the theme changes.
    const QStringList before = styles();
    QCOMPARE(paginator.nextPageButton()->iconSize(), light.metadataScraperDialog.nextPageIcon.size);

    useTheme(QStringLiteral("dark"));
    const QStringList after = styles();
    const Theme &dark = ThemeManager::instance().currentTheme();
    // Three entries are compared with the dark theme's exact values. The loop below then covers
    // the rest by requiring a difference from the light ones.
    QCOMPARE(after.at(0), dark.metadataScraperDialog.labelStyleSheet);
    QCOMPARE(after.at(6), dark.metadataScraperDialog.tableStyleSheet);
    QCOMPARE(after.at(9), dark.metadataScraperDialog.checkBoxStyleSheet);
    // Every style that differs between the two themes changed.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (i == 2 || i == 3)
            continue; // the tool buttons' style is the same in both
        QVERIFY2(before.at(i) != after.at(i), qPrintable(QString::number(i)));
    }
    useTheme(QStringLiteral("light"));
}

// Creates a QApplication, which widgets need. The .moc include that follows is required because
// classes with Q_OBJECT are defined in a source file.
QTEST_MAIN(TestComicVineWidgets)
#include "tst_comicvinewidgets.moc"
