// The progress page (import look with covers, and the upgrade look) and the
// empty-library page on a real display in the light and the dark theme. The
// screenshots are kept for a person to judge; the test checks that no text
// is cut off, the theme's background is painted and the covers are drawn.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "support/displaytest.h"

#include "operation_pages/importwidget.h"
#include "operation_pages/nolibrarieswidget.h"

#include <QGraphicsView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether the button's face is dark on a dark page and light on a light one:
// the pages paint the theme's background whatever the desktop's palette.
bool buttonFollowsPage(QWidget *page, QPushButton *button, const QColor &background)
{
    const QImage shot = page->grab().toImage();
    const QColor face = shot.pixelColor(button->mapTo(page, QPoint(6, button->height() / 2)));
    return (face.lightness() < 128) == (background.lightness() < 128);
}

} // namespace

class TestOperationPagesSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void pages_data() { LibraryWidgetsTest::addSheetThemeRows(); }

    void pages()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);

        QTemporaryDir dir;
        QStringList covers;
        for (int i = 0; i < 4; ++i) {
            QImage image(200, 300, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 160, 220));
            covers.append(dir.filePath(QStringLiteral("cover%1.jpg").arg(i)));
            QVERIFY(image.save(covers.last()));
        }

        ImportWidget progress;
        progress.setWindowTitle(QStringLiteral("Progress page"));
        qint64 now = 0;
        progress.setClock([&now] { return now; });
        progress.resize(1100, 760);
        progress.setImportLook();
        QVERIFY(DisplayTest::showAndWait(&progress));
        for (const QString &cover : covers) {
            now += 1200;
            progress.scrollAnimation()->setCurrentTime(progress.scrollAnimation()->duration());
            progress.newComic(QStringLiteral("/Alpha/Alpha 02.cbz"), cover);
            QCoreApplication::processEvents();
        }
        progress.scrollAnimation()->setCurrentTime(progress.scrollAnimation()->duration());
        QTest::qWait(200);
        QStringList clipped = DisplayTest::clippedTexts(&progress);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        const QImage shot = progress.grab().toImage();
        QCOMPARE(shot.pixelColor(5, 5).rgb(), theme.importWidget.backgroundColor.rgb());
        // The first cover is drawn in the strip.
        const QPoint inStrip = progress.coversView()->mapTo(&progress, QPoint(100, 150));
        QVERIFY(LibraryWidgetsTest::containsColor(shot, QColor::fromHsv(0, 160, 220),
                                                  QRect(inStrip - QPoint(20, 20), QSize(40, 40)), 12));
        QVERIFY(buttonFollowsPage(&progress, progress.stopButton(), theme.importWidget.backgroundColor));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("progress_import_") + themeName).isEmpty());

        progress.setUpgradeLook();
        QTest::qWait(100);
        clipped = DisplayTest::clippedTexts(&progress);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("progress_upgrade_") + themeName).isEmpty());
        progress.hide();

        NoLibrariesWidget welcome;
        welcome.setWindowTitle(QStringLiteral("No libraries"));
        welcome.resize(1100, 760);
        QVERIFY(DisplayTest::showAndWait(&welcome));
        QTest::qWait(100);
        clipped = DisplayTest::clippedTexts(&welcome);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        QCOMPARE(welcome.grab().toImage().pixelColor(5, 5).rgb(), theme.noLibrariesWidget.backgroundColor.rgb());
        for (QPushButton *button : { welcome.createButton(), welcome.addButton() })
            QVERIFY(buttonFollowsPage(&welcome, button, theme.noLibrariesWidget.backgroundColor));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("no_libraries_") + themeName).isEmpty());
    }
};

QTEST_MAIN(TestOperationPagesSheet)
#include "tst_operationpagessheet.moc"
