// Every page of the options dialog on a real display, in the light and the
// dark theme: the screenshots are kept for a person to judge; the test
// checks what it can see itself (no text cut off, no page empty).

#include "optionsdialogfixture.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/themes/programthemestartup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>

class TestOptionsScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionsPages_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void optionsPages();

private:
    void useTheme(const QString &name);
    void keep(QWidget *window, const QString &name);
};

void TestOptionsScreens::initTestCase()
{
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    ThemeTestSupport::useLibraryApplicationNames();
    const QString dataFolder = ThemeTestSupport::localDataFolder();
    QVERIFY(QDir().mkpath(dataFolder));
    // As the program starts its themes, so the appearance page shows what a
    // user sees.
    startProgramThemes(OptionsTest::settingsFilePath(), dataFolder);
}

void TestOptionsScreens::useTheme(const QString &name)
{
    QApplication::setPalette(name == QLatin1String("dark") ? darkDesktopPalette()
                                                           : QApplication::style()->standardPalette());
    LibraryWidgetsTest::useBuiltinTheme(name);
}

void TestOptionsScreens::keep(QWidget *window, const QString &name)
{
    QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    QVERIFY(window->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name + QStringLiteral("_window.png")));
}

void TestOptionsScreens::optionsPages()
{
    QFETCH(QString, themeName);
    useTheme(themeName);

    OptionsTest::Fixture f;
    f.open({ { "CLOSE_TO_TRAY", true }, { "NUM_DAYS_TO_CONSIDER_RECENT", 7 } });
    QVERIFY(DisplayTest::showAndWait(f.dialog.get()));
    QListWidget *list = f.sections()->sectionList();
    QCOMPARE(list->count(), 6);
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        QTest::qWait(150);
        QWidget *page = f.sections()->pages()->currentWidget();
        const QString name = list->item(row)->text();
        QVERIFY(page->isVisible());
        QVERIFY2(!page->findChildren<QGroupBox *>().isEmpty() || !page->findChildren<QAbstractButton *>().isEmpty(),
                 qPrintable(name + QStringLiteral(" is empty")));
        const QStringList clipped = DisplayTest::clippedTexts(f.dialog.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
        keep(f.dialog.get(),
             QStringLiteral("options_%1_%2")
                     .arg(themeName, name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

QTEST_MAIN(TestOptionsScreens)
#include "tst_optionsscreens.moc"
