/*
 * Shows the appearance page and the theme editor once per colour scheme and keeps pictures of four
 * states: the page, the page with its custom row, the editor and the editor while searching. The
 * states follow each other in one test, each starting from where the one before left the windows.
 * The application palette is set before the page opens, because the light run leaves the mode at
 * following the system. Without a usable display the whole run is skipped.
 */
#include "appearancetestsupport.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/themes/themeeditordialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

// The appearance page and the theme editor on a real display, in a light and
// a dark theme: the screenshots are kept for a person to look at; the test
// checks what it can see for itself (every text fits its control, the
// pictures of the colour-scheme buttons are drawn, the tree is filled, the
// names a screen reader reads).
class TestAppearanceScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabAndEditor_data();
    void tabAndEditor();

private:
    void checkTextsFit(QWidget *root, const QString &where);
};

namespace {

QPalette darkPalette()
{
    return darkDesktopPalette();
}

// Takes two pictures: one through the display test support and one that the widget paints itself,
// saved with "_window" at the end of its name. A failed check returns from this helper only; the
// test is marked as failed, but its caller goes on.
void saveShots(QWidget *window, const QString &name)
{
    QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    QVERIFY(window->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name + QStringLiteral("_window.png")));
}

} // namespace

void TestAppearanceScreens::initTestCase()
{
    const QString reason = DisplayTest::unavailableReason();
    // Skipping in initTestCase() skips every test function, so none of them has to ask again.
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    ThemeTestSupport::useLibraryApplicationNames();
    QVERIFY(QDir().mkpath(ThemeTestSupport::localDataFolder()));
}

void TestAppearanceScreens::tabAndEditor_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestAppearanceScreens::checkTextsFit(QWidget *root, const QString &where)
{
    const QStringList clipped = DisplayTest::clippedTexts(root);
    // The message names the scheme and the state along with the clipped texts, since this check
    // runs several times per row.
    QVERIFY2(clipped.isEmpty(), qPrintable(where + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
}

void TestAppearanceScreens::tabAndEditor()
{
    QFETCH(QString, scheme);
    const bool dark = scheme == QLatin1String("dark");
    // Serves as the light palette, and is put back at the end of the test.
    const QPalette lightPalette = QApplication::style()->standardPalette();
    QApplication::setPalette(dark ? darkPalette() : lightPalette);

    AppearanceTest::Fixture f;
    f.addUserTheme(QStringLiteral("My Comic Night"), QStringLiteral("dark"));
    // The dark run sets the mode itself. The light run follows the system, so there the palette
    // set above decides, and the result has to be "builtin/light".
    f.store({{"ThemeMode", dark ? "Dark" : "FollowSystem"}});
    f.open();
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, dark ? QStringLiteral("builtin/dark") : QStringLiteral("builtin/light"));
    f.tab->setWindowTitle(QStringLiteral("Appearance"));
    f.tab->resize(560, 520);
    QVERIFY(DisplayTest::showAndWait(f.tab.get()));
    QTest::qWait(150);
    checkTextsFit(f.tab.get(), scheme + QStringLiteral("/tab"));

    // The pictures are drawn: not one colour all over.
    const QImage picture = f.modeButton(QStringLiteral("Custom"))->icon().pixmap(QSize(93, 58)).toImage();
    // Every fourth pixel in both directions is enough: a picture of 93 by 58 pixels gives 24 times
    // 15, or 360 samples. An empty picture gives none and fails the check below.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() > 4);

    // Done in the light run only. The tree is looked up by the window title set above.
    if (!dark) {
        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(QStringLiteral("Appearance"), &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        // The Remove buttons all show the same text, so a screen reader needs the longer names to
        // tell the rows apart.
        for (const char *name : {"System", "Light", "Dark", "Custom", "Import theme...", "Open Theme Editor...",
                                 "Remove Light theme", "Remove Dark theme"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }
    saveShots(f.tab.get(), QStringLiteral("appearance_%1_tab").arg(scheme));

    // The custom row, alone.
    f.modeButton(QStringLiteral("Custom"))->click();
    // Choosing "Custom" swaps the rows and applies the fixed theme, so the page gets time to be
    // laid out and painted before it is measured.
    QTest::qWait(150);
    checkTextsFit(f.tab.get(), scheme + QStringLiteral("/tab, custom"));
    saveShots(f.tab.get(), QStringLiteral("appearance_%1_tab_custom").arg(scheme));
    // Back to the mode of this run, so the editor opens on the theme of the scheme and not on the
    // fixed one.
    f.modeButton(dark ? QStringLiteral("Dark") : QStringLiteral("System"))->click();

    f.button(QStringLiteral("Open Theme Editor..."))->click();
    ThemeEditorDialog *editor = f.tab->themeEditor();
    // The editor is not modal, so the click has already returned and the editor can be asked for.
    QVERIFY(editor);
    QVERIFY(DisplayTest::showAndWait(editor));
    auto *tree = editor->findChild<QTreeWidget *>(QStringLiteral("parameterTree"));
    QVERIFY(tree->topLevelItemCount() > 10);
    QTest::qWait(150);
    checkTextsFit(editor, scheme + QStringLiteral("/editor"));
    saveShots(editor, QStringLiteral("appearance_%1_editor").arg(scheme));

    // Searching narrows the tree to what matches.
    editor->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("toolbar"));
    QTest::qWait(150);
    saveShots(editor, QStringLiteral("appearance_%1_editor_search").arg(scheme));
    // The window is closed and the palette put back, so the next row starts from the same state.
    editor->close();
    QApplication::setPalette(lightPalette);
}

QTEST_MAIN(TestAppearanceScreens)
#include "tst_appearancescreens.moc"
