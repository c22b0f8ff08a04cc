// The translator panel in the viewer's window: a child of the page view,
// hidden at start, brought in and out by "Show Dictionary" (T), its request
// sent to the service address of the viewer's settings.

#include "tlspeer.h"
#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "tessarytranslator.h"
#include "translationservice.h"
#include "viewerstartup.h"
#include "support/windowwait.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTest>

class TestTranslatorInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
    }

    void showDictionarySwitchesThePanel()
    {
        Tessary::MainWindowViewer window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::windowWaitMs));
        TessaryTranslator *panel = window.translatorPanel();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), window.pageView());
        QVERIFY(!panel->isVisible());

        QAction *action = window.actionById(QStringLiteral("SHOW_DICTIONARY_ACTION_T"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Show Dictionary"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_T));
        // No comic open: the command waits for one, as the other reading commands do.
        window.enableActions();
        action->trigger();
        QTRY_VERIFY(panel->isVisible());
        const QRect inside = window.pageView()->rect();
        QTRY_VERIFY2(inside.contains(panel->geometry()), qPrintable(QStringLiteral("%1,%2").arg(panel->x()).arg(panel->y())));
        // It slides in to the middle; a switch while it slides is dropped.
        QTRY_COMPARE(panel->x(), (window.pageView()->width() - panel->width()) / 2);
        action->trigger();
        QTRY_VERIFY(!panel->isVisible());
    }

    void requestGoesToTheConfiguredService()
    {
        TlsPeer peer;
        if (!peer.setUp())
            QSKIP("no TLS here: the openssl program or Qt's TLS backend is missing");
        peer.autoReply = R"({"responseData":{"translatedText":"hola"}})";

        Tessary::MainWindowViewer window;
        QSettings *settings = Tessary::Configuration::instance().getSettings();
        QVERIFY(settings);
        settings->setValue(QLatin1String(translationServiceKey), peer.base());
        TessaryTranslator *panel = window.translatorPanel();
        panel->sourceEdit()->setPlainText(QStringLiteral("hello"));
        QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(panel->resultText()->text() == QStringLiteral("hola"), 10000);
        QCOMPARE(peer.requests.size(), 1);
    }
};

QTEST_MAIN(TestTranslatorInWindow)
#include "tst_translatorinwindow.moc"
