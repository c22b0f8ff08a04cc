// The translator panel on a real display with a translation shown, in the
// light and the dark theme, over a page-coloured host as the page view is.
// Screenshots go to the artefacts for a person to judge; the checks are on
// state and on clipped texts.

#include "tlspeer.h"

#include "support/displaytest.h"

#include "tessarytranslator.h"

#include "gui/themes/programtheme.h"
#include "gui/themes/programthemestartup.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

// One test, run once for each theme: it applies the theme, builds a panel on a visible host, asks
// the peer for a translation and then checks and photographs the result.
class TestTranslatorDisplay : public QObject
{
    Q_OBJECT

private:
    TlsPeer peer;

private slots:
    // A skip here covers the whole class: without a usable display or TLS there is nothing to look
    // at.
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        startProgramThemes(QDir::temp().filePath("Tessary.ini"), QDir::tempPath());
        if (!peer.setUp())
            QSKIP("no TLS here: the openssl program or Qt's TLS backend is missing");
        // Set once for both themes, as nothing clears it between the rows. The accents and the
        // opening question mark put non-ASCII letters into the picture.
        peer.autoReply = R"({"responseData":{"translatedText":"¿Dónde está la biblioteca? Cerrada hasta el lunes."}})";
    }

    void withATranslation_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void withATranslation()
    {
        QFETCH(QString, themeName);
        const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_" + themeName + ".json");
        QVERIFY(!json.isEmpty());
        // Applied before the host and the panel are made, so both are built with the row's theme.
        ThemeManager::instance().applyThemeJson(json);

        QWidget host;
        host.setWindowTitle(QStringLiteral("translator"));
        host.resize(700, 600);
        host.setAutoFillBackground(true);
        QPalette background = host.palette();
        background.setColor(QPalette::Window, ThemeManager::instance().currentTheme().viewer.defaultBackgroundColor);
        host.setPalette(background);
        TessaryTranslator panel(&host);
        panel.move(150, 60);
        panel.setServiceBase(peer.base());
        QVERIFY(DisplayTest::showAndWait(&host));

        panel.sourceEdit()->setPlainText(QStringLiteral("Where is the library? Closed until Monday."));
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        // The host is on screen, so plain isVisible() can be used.
        QTRY_VERIFY_WITH_TIMEOUT(panel.resultText()->isVisible(), 10000);
        QVERIFY(panel.speakerButton()->isVisible());
        QVERIFY(!panel.speakerButton()->icon().isNull());
        QVERIFY(!panel.searchButton()->icon().isNull());
        QCOMPARE(panel.palette().color(QPalette::Window),
                 ThemeManager::instance().currentTheme().translator.backgroundColor);
        // Leaves time for layout and painting to settle before texts are measured and the picture
        // is taken.
        QTest::qWait(300);
        const QStringList clipped = DisplayTest::clippedTexts(&panel);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        // An empty return value counts as a failed save.
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("translator_") + themeName).isEmpty());
    }
};

QTEST_MAIN(TestTranslatorDisplay)
#include "tst_translatordisplay.moc"
