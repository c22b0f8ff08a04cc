// The empty-state pages on a real display in the light and the dark library
// theme, one page after another in a window the size of a content area. The
// screenshots are kept for a person to judge (one contact sheet per theme and
// the whole screen with the folder page); the test checks that no text is
// cut off and that the pages are on screen in their theme's colours.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "support/displaytest.h"

#include "empty_pages/comicsviewtransition.h"
#include "empty_pages/emptycontainerpages.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

class TestEmptyPagesSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void sheet_data() { LibraryWidgetsTest::addSheetThemeRows(); }

    void sheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);

        QWidget window;
        window.setWindowTitle(QStringLiteral("Empty pages"));
        window.resize(900, 620);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);

        auto *label = new EmptyLabelWidget;
        label->setColor(Tessary::blue);
        auto *favorites = new EmptySpecialListWidget;
        favorites->kind = EmptySpecialListWidget::Favorites;
        favorites->iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(theme, favorites->kind));
        favorites->titleLabel->setText(QStringLiteral("No favorites"));
        auto *reading = new EmptySpecialListWidget;
        reading->kind = EmptySpecialListWidget::Reading;
        reading->iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(theme, reading->kind));
        reading->titleLabel->setText(QStringLiteral("You are not reading anything yet, come on!!"));
        auto *recent = new EmptySpecialListWidget;
        recent->kind = EmptySpecialListWidget::Recent;
        recent->iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(theme, recent->kind));
        recent->titleLabel->setText(QStringLiteral("There are no recent comics!"));
        const QList<QWidget *> pages { new EmptyFolderWidget,      new EmptyListFolderWidget, new EmptyReadingListWidget,
                                       new NoSearchResultsWidget, label,                     favorites,
                                       reading,                   recent,                    new ComicsViewTransition };
        for (QWidget *page : pages)
            stack->addWidget(page);

        stack->setCurrentWidget(pages.first());
        QVERIFY(DisplayTest::showAndWait(&window));
        QTest::qWait(200);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("empty_folder_screen_") + themeName).isEmpty());

        // A contact sheet of every page at half size, three to a row.
        const QSize cell = window.size() / 2;
        QImage sheet(cell.width() * 3, cell.height() * 3, QImage::Format_RGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (int n = 0; n < pages.size(); ++n) {
            stack->setCurrentWidget(pages[n]);
            QTest::qWait(50);
            const QStringList clipped = DisplayTest::clippedTexts(pages[n]);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            const QImage shot = window.grab().toImage();
            if (auto *info = qobject_cast<EmptyContainerInfo *>(pages[n])) {
                QCOMPARE(shot.pixelColor(5, 5).rgb(), theme.emptyContainer.backgroundColor.rgb());
                QVERIFY(info->titleLabel->isVisible());
                QVERIFY(!info->iconLabel->pixmap().isNull());
            } else {
                QCOMPARE(shot.pixelColor(5, 5).rgb(), theme.gridAndInfoView.backgroundColor.rgb());
            }
            painter.drawImage(QRect(QPoint((n % 3) * cell.width(), (n / 3) * cell.height()), cell), shot);
        }
        painter.end();
        QVERIFY(sheet.save(DisplayTest::artefactDir() + QStringLiteral("/empty_pages_") + themeName
                           + QStringLiteral(".png")));
    }
};

QTEST_MAIN(TestEmptyPagesSheet)
#include "tst_emptypagessheet.moc"
