// A contact sheet of every viewer tool-bar icon in "builtin/light",
// "builtin/dark" and "builtin/classic", normal, disabled and checked, on each
// theme's own tool bar, shown on a real display and kept as an artefact for a
// person to judge. The test itself checks that every cell shows its icon in
// the colour its state asks for.

#include "support/displaytest.h"

#include "gui/themes/programtheme.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct Cell
{
    QToolButton *button = nullptr;
    QColor expected;
};

QList<const Tessary::ToolbarIconPair *> iconPairs(const Theme &theme)
{
    const auto &t = theme.toolbar;
    return { &t.open, &t.openFolder, &t.openLatestComic, &t.saveImage, &t.extractPages, &t.openPreviousComic,
             &t.openNextComic, &t.previousPage, &t.nextPage, &t.fitHeight, &t.fitWidth, &t.rotateLeft,
             &t.rotateRight, &t.doublePage, &t.doubleMangaPage, &t.zoom, &t.goToPage, &t.options,
             &t.help, &t.magnifyingGlass, &t.setBookmark, &t.showBookmarks, &t.showShortcuts, &t.showInfo,
             &t.close, &t.translator, &t.fullSize, &t.fitToPage, &t.continuousScroll, &t.showFlow };
}

// Whether some pixel of the image is within a small distance of the colour.
bool containsColor(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) < 12 && qAbs(pixel.green() - color.green()) < 12
                && qAbs(pixel.blue() - color.blue()) < 12)
                return true;
        }
    }
    return false;
}

} // namespace

class TestViewerThemeSheet : public QObject
{
    Q_OBJECT

private slots:
    void contactSheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        initThemeResources();

        QWidget sheet;
        sheet.setWindowTitle(QStringLiteral("Viewer tool-bar icons"));
        auto *layout = new QVBoxLayout(&sheet);
        QList<Cell> cells;
        for (const char *name : { "light", "dark", "classic" }) {
            const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_"
                                                            + QLatin1String(name) + ".json");
            const Theme theme = Tessary::themeFromJson(json);
            layout->addWidget(new QLabel(theme.meta.displayName));
            const struct
            {
                const char *label;
                bool enabled;
                bool checked;
                QColor color;
            } states[] = {
                { "normal", true, false, QColor(json["toolbar"]["iconColor"].toString()) },
                { "disabled", false, false, QColor(json["toolbar"]["iconDisabledColor"].toString()) },
                { "checked", true, true, QColor(json["toolbar"]["iconCheckedColor"].toString()) },
            };
            for (const auto &state : states) {
                auto *bar = new QToolBar;
                bar->setStyleSheet(theme.toolbar.toolbarStyleSheet);
                bar->setIconSize(QSize(24, 24));
                for (const Tessary::ToolbarIconPair *pair : iconPairs(theme)) {
                    auto *button = new QToolButton;
                    button->setIcon(pair->icon);
                    button->setCheckable(true);
                    button->setChecked(state.checked);
                    button->setEnabled(state.enabled);
                    bar->addWidget(button);
                    cells.append({ button, state.color });
                }
                layout->addWidget(bar);
            }
        }
        // The pointer away from the sheet: a hovered button draws its active
        // image, which is not one of the three states shown here.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        QVERIFY(DisplayTest::showAndWait(&sheet));
        QTest::qWait(200);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("viewer_toolbar_icons")).isEmpty());
        QVERIFY(sheet.grab().save(DisplayTest::artefactDir() + QStringLiteral("/viewer_toolbar_icons_sheet.png")));

        QCOMPARE(cells.size(), 3 * 3 * 30);
        for (const Cell &cell : cells) {
            const QImage image = cell.button->grab().toImage();
            QVERIFY2(containsColor(image, cell.expected),
                     qPrintable(QStringLiteral("%1 lacks %2").arg(cell.button->icon().name(), cell.expected.name())));
        }
    }
};

QTEST_MAIN(TestViewerThemeSheet)
#include "tst_viewerthemesheet.moc"
