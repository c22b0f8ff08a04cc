// The empty-library page: its texts, its theme's pictures and its two
// buttons' signals.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "operation_pages/nolibrarieswidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Builds the empty-library page under each theme row and compares its texts, pictures and colours
// with the theme that useBuiltinTheme returned. A second test clicks both buttons and counts the
// signals they send. Each test makes its own page on the stack, and the page is created after the
// theme is chosen.
class TestNoLibrariesWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    // Supplies the themeName column, so the test below runs once for each theme row.
    void textsAndPictures_data() { LibraryWidgetsTest::addSheetThemeRows(); }

    void textsAndPictures()
    {
        QFETCH(QString, themeName);
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);
        NoLibrariesWidget page;
        QCOMPARE(page.titleLabel()->text(), QStringLiteral("You don't have any libraries yet"));
        QVERIFY(page.descriptionLabel()->text().startsWith(
                QStringLiteral("<p>You can create a library in any folder.")));
        QVERIFY(page.descriptionLabel()->wordWrap());
        QCOMPARE(page.createButton()->text(), QStringLiteral("create your first library"));
        QCOMPARE(page.addButton()->text(), QStringLiteral("add an existing one"));
        // The pictures are compared as images, because QPixmap has no comparison of its own.
        QCOMPARE(page.iconLabel()->pixmap().toImage(), theme.noLibrariesWidget.iconImage.toImage());
        QCOMPARE(page.lineLabel()->pixmap().toImage(), theme.noLibrariesWidget.lineImage.toImage());
        QCOMPARE(page.palette().color(QPalette::Window), theme.noLibrariesWidget.backgroundColor);
        QCOMPARE(page.titleLabel()->palette().color(QPalette::WindowText), theme.noLibrariesWidget.textColor);
        QCOMPARE(page.descriptionLabel()->palette().color(QPalette::WindowText),
                 theme.noLibrariesWidget.descriptionTextColor);
    }

    void buttonsAskForTheirDialogs()
    {
        NoLibrariesWidget page;
        QSignalSpy create(&page, &NoLibrariesWidget::createNewLibrary);
        QSignalSpy add(&page, &NoLibrariesWidget::addExistingLibrary);
        page.createButton()->click();
        QCOMPARE(create.size(), 1);
        // Both counters are checked after each click, so a button wired to both signals, or to the
        // other one's, is caught.
        QCOMPARE(add.size(), 0);
        page.addButton()->click();
        QCOMPARE(add.size(), 1);
        QCOMPARE(create.size(), 1);
    }
};

QTEST_MAIN(TestNoLibrariesWidget)
#include "tst_nolibrarieswidget.moc"
