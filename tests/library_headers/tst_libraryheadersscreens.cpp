// Both headers on a real display above an empty comics area, in the light
// and the dark library theme, with a folder name, a search text and the grid
// view chosen. The screenshots are kept as artefacts for a person to judge;
// the test checks what it can from outside: no text cut off, the accessible
// names, and the theme's background colours on screen.

#include "headerstestsupport.h"

#include "headers/viewselector.h"

#include "support/displaytest.h"

#include "gui/library_widgets/tessarysearchlineedit.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace HeadersTest;

namespace {

const QString windowTitle = QStringLiteral("Library headers");

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

class TestLibraryHeadersScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void headers_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << "light" << 1100;
        QTest::newRow("dark") << "dark" << 1100;
        QTest::newRow("light-narrow") << "light" << 700;
        QTest::newRow("dark-narrow") << "dark" << 700;
    }

    void headers()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        QFETCH(int, width);
        const Theme theme = useBuiltinTheme(themeName);

        Window w(true, width);
        w.widget->setWindowTitle(windowTitle);
        w.actions.applyTheme(theme);
        w.actions.backAction->setEnabled(true);
        w.actions.gridViewAction->setChecked(true);
        w.actions.disableComicsActions(false);
        QMenu filters;
        filters.addAction(QStringLiteral("Titles"));
        w.model->setSearchMenu(&filters);
        w.model->setFolderName(QStringLiteral("Amazing Spider-Man (1963)"));
        w.model->setSearchText(QStringLiteral("venom"), false);
        const auto fill = [](QWidget *widget, const QColor &color) {
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, color);
            widget->setPalette(palette);
        };
        fill(w.body, theme.gridAndInfoView.backgroundColor);
        fill(w.sideBody, theme.sidebar.backgroundColor);
        QVERIFY(DisplayTest::showAndWait(w.widget.get()));
        QTest::qWait(150);

        const QString shot = DisplayTest::saveScreenshot(QStringLiteral("headers-%1-%2").arg(themeName).arg(width));
        QVERIFY(!shot.isEmpty());
        // The strip alone, twice as large, for a close look.
        const QPixmap strip = w.widget->grab(QRect(0, 0, width, 44));
        QVERIFY(strip.scaled(strip.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(DisplayTest::artefactDir() + QStringLiteral("/strip-%1-%2.png").arg(themeName).arg(width)));

        const QStringList clipped = DisplayTest::clippedTexts(w.widget.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));

        // The strip is drawn in the theme's colours: sample a background
        // point of each header.
        const QImage screen = DisplayTest::grabScreen();
        const QPoint sidebarPoint = w.header->sidebarHeader()->mapToGlobal(QPoint(174, 3));
        const QPoint contentPoint = w.header->contentHeader()->mapToGlobal(QPoint(76, 3));
        const qreal ratio = screen.devicePixelRatio();
        QVERIFY(near(screen.pixelColor(sidebarPoint * ratio), theme.sidebar.backgroundColor));
        QVERIFY(near(screen.pixelColor(contentPoint * ratio), theme.mainToolbar.backgroundColor));

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(windowTitle, &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names.append(node.name);
        for (const char *name : { "Back", "Forward", "Search", "View", "Grid view", "Flow view", "Info view",
                                  "Fullscreen mode on/off", "Show options dialog", "Show comics server options dialog",
                                  "Help, About Tessary" })
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }
};

QTEST_MAIN(TestLibraryHeadersScreens)
#include "tst_libraryheadersscreens.moc"
