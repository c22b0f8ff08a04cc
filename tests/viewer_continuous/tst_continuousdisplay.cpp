// The continuous strip of a small generated comic on a real display, in a
// scroll area wired the way the page view wires it: the strip across a page
// boundary, scrolled by the scroll bar to its end, and a long strip (taller
// than a widget can be) scrolled to its last page. Screenshots are kept as
// artefacts for a person to judge; the test checks the colours of the pages
// on both sides of the boundary.

#include "continuousfixtures.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/thememanager.h"
#include "render.h"
#include "support/displaytest.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ContinuousFixtures;
using namespace RenderFixtures;

namespace {

// Any two of these differ by at least 80 in some channel, far more than near() allows, so a
// sampled pixel identifies its page. Pages beyond the sixth start again from the first colour.
const QList<QColor> pageColours { QColor(200, 60, 60), QColor(60, 160, 80), QColor(60, 90, 200),
                                  QColor(220, 180, 40), QColor(150, 70, 170), QColor(40, 170, 170) };

// The index counts from 0 and the number drawn from 1. The number sits in the middle and a black
// band of 12 pixels marks the top edge, so a sample near the left side and away from the top finds
// the plain colour.
QByteArray numberedColourPage(int index, int height = 900)
{
    QImage image(600, height, QImage::Format_RGB32);
    image.fill(pageColours[index % pageColours.size()]);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(160);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index + 1));
    painter.fillRect(QRect(0, 0, 600, 12), Qt::black);
    return encoded(image);
}

// A scroll area holding the strip, kept in step with the model as the page
// view keeps it.
class StripWindow : public QScrollArea
{
public:
    // Connects the parts in a circle. A decoded page goes to the strip and gives the model its
    // real size; the model's stateChanged then sets the height of the strip and the scroll bar;
    // and a scroll by the user goes back to the model.
    StripWindow()
    {
        setWindowTitle(QStringLiteral("Continuous strip"));
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette shade = palette();
        // The shade around the strip is darker than the grey 45 of a loading page, so the two can
        // be told apart.
        shade.setColor(QPalette::Window, QColor(25, 25, 25));
        setPalette(shade);
        comic = new ScriptedComic();
        render.setComic(comic);
        provider.setPageBuffer(&render);
        strip = new ContinuousPageWidget();
        strip->setModel(&model);
        strip->setProvider(&provider);
        setWidgetResizable(true);
        setWidget(strip);
        connect(&provider, &ContinuousPageProvider::pageReady, strip, &ContinuousPageWidget::onPageAvailable);
        // Connected after the strip's own slot and therefore run after it. A page without an image
        // leaves the model's size as it is.
        connect(&provider, &ContinuousPageProvider::pageReady, this, [this](int page) {
            if (const QImage *image = provider.imageForPage(page))
                model.setPageSize(page, image->size());
        });
        connect(&model, &ContinuousViewModel::stateChanged, this, [this]() {
            // Changing the height can move the scroll bar by itself, and so does setValue. The
            // flag keeps those moves from being written back to the model as if the user had
            // scrolled.
            applying = true;
            strip->setFixedHeight(model.widgetHeight());
            // The range of the scroll bar may still belong to the earlier height, so the value is
            // kept inside what the bar accepts now.
            verticalScrollBar()->setValue(
                    std::clamp(model.scrollBarValue(), verticalScrollBar()->minimum(), verticalScrollBar()->maximum()));
            applying = false;
            strip->update();
        });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (!applying)
                model.setScrollBarValue(value);
        });
    }
    void open(const QList<QByteArray> &pages)
    {
        // Call this on a window that is already shown, as the model takes the size of the viewport
        // from here. The model and the provider must get the same page count. An empty entry in
        // pages stands for a page whose bytes come later.
        model.setViewportSize(viewport()->width(), viewport()->height());
        model.setPageCount(int(pages.size()));
        comic->openWith(pages, 0);
        provider.setPageCount(int(pages.size()));
        provider.resetDecodes();
    }
    void settleAll()
    {
        // One round may not be enough: a decoded page can change its size in the model, which
        // moves other pages into view, and these must be decoded and scaled in turn. The results
        // of settle and settleScales are not looked at, so a timeout shows up in the checks that
        // follow.
        for (int round = 0; round < 4; ++round) {
            strip->repaint();
            settle(provider);
            settleScales(*strip);
            QTest::qWait(30);
        }
    }

    Render render;
    ScriptedComic *comic = nullptr;
    ContinuousPageProvider provider;
    ContinuousViewModel model;
    // Belongs to the scroll area since setWidget, so it is not deleted here.
    ContinuousPageWidget *strip = nullptr;
    // True while the model's state is being written to the widgets; see the two connections in the
    // constructor.
    bool applying = false;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class goes first, so that the viewport's size is read after the scroll area has
        // handled the event.
        QScrollArea::resizeEvent(event);
        model.setViewportSize(viewport()->width(), viewport()->height());
    }
};

// Each channel may be off by up to 15, as scaled and encoded pages need not keep their exact
// colour: 215 passes for 200, 216 does not.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

} // namespace

class TestContinuousDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // The configuration is given the bare pointer, so this object has to live until
    // cleanupTestCase has taken it back.
    std::unique_ptr<QSettings> settings;

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        useViewerSettingsLocation();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Tessary.ini")), QSettings::IniFormat);
        Tessary::Configuration::instance().load(settings.get());
        initThemeResources();
        const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_dark.json");
        ThemeManager::instance().setTheme(Tessary::themeFromJson(json));
    }
    // Takes the settings away from the shared configuration, which outlives this test object and
    // its QSettings.
    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }

    void stripAcrossAPageBoundary()
    {
        StripWindow window;
        window.resize(640, 700);
        QVERIFY(DisplayTest::showAndWait(&window));
        QList<QByteArray> pages;
        for (int i = 0; i < 6; ++i)
            pages.append(numberedColourPage(i));
        // Pages 5 and 6 arrive later: the strip shows them loading first.
        window.open(pages.mid(0, 4) + QList<QByteArray> { QByteArray(), QByteArray() });
        window.settleAll();

        const qint64 boundary = window.model.pageTop(2);
        // Puts the top of the third page at half the height of the view. In a view of 700 pixels
        // the boundary is at 350, and the samples below at 290 and 410 fall on the second and the
        // third page.
        window.model.setScrollY(boundary - window.model.viewportHeight() / 2);
        window.settleAll();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("continuous_page_boundary")).isEmpty());
        const QImage shown = window.viewport()->grab().toImage();
        const int middle = window.model.viewportHeight() / 2;
        QVERIFY(near(shown.pixelColor(20, middle - 60), pageColours[1]));
        QVERIFY(near(shown.pixelColor(20, middle + 60), pageColours[2]));
        // The page that begins at the middle of the view counts as the current one, not the page
        // that ends there.
        QCOMPARE(window.model.currentPage(), 2);

        // Scrolled by the scroll bar towards the end: page 5 still loading.
        window.verticalScrollBar()->setValue(int(window.model.pageTop(4)) - 200);
        window.settleAll();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("continuous_loading_placeholder")).isEmpty());
        const QImage loading = window.viewport()->grab().toImage();
        // Compared exactly, unlike the page colours, because the placeholder is a plain fill that
        // is neither encoded nor scaled.
        QCOMPARE(loading.pixelColor(20, 400), QColor(45, 45, 45));

        // The bytes arrive while the strip already shows these pages as loading, so the real pages
        // must replace the placeholders without the comic being opened again.
        window.comic->deliver(4, pages[4]);
        window.comic->deliver(5, pages[5]);
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        window.settleAll();
        QCOMPARE(window.model.currentPage(), 5);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("continuous_end")).isEmpty());
        const QImage end = window.viewport()->grab().toImage();
        QVERIFY(near(end.pixelColor(20, end.height() - 40), pageColours[5]));
    }

    // 3000 pages at zoom 500: the widget is as tall as a widget can be, the
    // scroll bar reaches the last page and shows it.
    void longStripReachesItsLastPage()
    {
        StripWindow window;
        window.resize(640, 700);
        QVERIFY(DisplayTest::showAndWait(&window));
        window.model.setZoomPercent(500);
        QList<QByteArray> pages;
        // Only the last ten pages get bytes. The others stay empty, which spares the test encoding
        // and decoding thousands of images it never shows.
        for (int i = 0; i < 3000; ++i)
            pages.append(i >= 2990 ? numberedColourPage(i, 1800) : QByteArray());
        window.open(pages);
        window.model.setPageSize(0, QSize(600, 1800));
        // Guards the purpose of the test: a strip below the limit would not show whether the
        // scroll bar copes with a height no widget can have.
        QVERIFY(window.model.totalHeight() > ContinuousViewModel::maxWidgetHeight);
        // The range of the bar follows the new height only after a layout, and its maximum is used
        // on the next line.
        QTRY_COMPARE(window.verticalScrollBar()->maximum(), window.model.scrollBarMaximum());
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        window.settleAll();
        QCOMPARE(window.model.currentPage(), 2999);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("continuous_long_strip_end")).isEmpty());
        const QImage end = window.viewport()->grab().toImage();
        // 2999 % 6 is 5, so the last page has the sixth colour and the page before it the fifth;
        // stopping one page short would fail here.
        QVERIFY(near(end.pixelColor(20, end.height() - 40), pageColours[2999 % pageColours.size()]));
    }
};

QTEST_MAIN(TestContinuousDisplay)
#include "tst_continuousdisplay.moc"
