// The translator panel against a translation service on the loopback
// interface over TLS: what reaches the service, what the reader sees for
// each kind of answer, that only the latest request's answer shows, the
// speaker without an audio device, and dragging by the title row.

#include "tlspeer.h"

#include "tessarytranslator.h"
#include "translationlanguages.h"
#include "translationloader.h"

#include "gui/themes/programthemestartup.h"
#include "gui/widgets/busyindicator.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTextToSpeech>
#include <QTest>
#include <QUrlQuery>

namespace {

// An answer body with the translated text where the panel looks for it, at
// responseData.translatedText.
const QByteArray hola = R"({"responseData":{"translatedText":"hola"}})";

// A parent that slides the panel away, as the page view does.
class SlidingParent : public QWidget
{
    Q_OBJECT

public:
    // A count rather than a flag, so that a test can tell one call for each click from several.
    int hideRequests = 0;

public slots:
    // The panel is handed a plain QWidget parent and can't know this local class, so it has to
    // find the slot through the meta-object: keep its name and its empty parameter list. It hides
    // nothing, so the panel stays visible in a test.
    void animateHideTranslator() { ++hideRequests; }
};

} // namespace

// Each test builds its own panel inside a host widget and talks to one shared TlsPeer. The peer
// records what arrives in requests and answers at once with autoReply, or, when that is empty,
// holds the request open until the test calls reply() with its index. Most hosts are not shown on
// screen, so visibility is read with isVisibleTo().
class TestTranslator : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so requests and autoReply carry over from test to test
    // unless init() resets them.
    TlsPeer peer;

    // True when the panel is in the complete state of a shown translation. isVisibleTo(&panel)
    // asks whether a widget would show if the panel did, which works for a host that was not
    // shown. All conditions sit in one expression, so polling it can't stop at a half-changed
    // panel.
    static bool showsTranslation(TessaryTranslator &panel, const QString &text)
    {
        return panel.resultText()->isVisibleTo(&panel) && panel.resultText()->text() == text
                && panel.speakerButton()->isVisibleTo(&panel) && panel.resultTitle()->text() == "Translation"
                && panel.resultTitle()->isVisibleTo(&panel) && !panel.busyIndicator()->isVisibleTo(&panel);
    }

    // The title label doubles as the place of the message, so its text tells this state from a
    // translation; the result, the speaker and the busy indicator must all be hidden as well.
    static bool showsUnavailable(TessaryTranslator &panel)
    {
        return panel.resultTitle()->isVisibleTo(&panel) && panel.resultTitle()->text() == "Service not available"
                && !panel.resultText()->isVisibleTo(&panel) && !panel.speakerButton()->isVisibleTo(&panel)
                && !panel.busyIndicator()->isVisibleTo(&panel);
    }

    // Goes through the search button as a reader does. Set the service base and the languages
    // first, since the click starts the request.
    void ask(TessaryTranslator &panel, const QString &text)
    {
        panel.sourceEdit()->setPlainText(text);
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
    }

private slots:
    // QSKIP at this point skips every test of the class, as none of them can do without the peer.
    void initTestCase()
    {
        startProgramThemes(QDir::temp().filePath("Tessary.ini"), QDir::tempPath());
        if (!peer.setUp())
            QSKIP("no TLS here: the openssl program or Qt's TLS backend is missing");
    }

    // Qt Test calls this before each test and each data row. Without it the checks for exactly one
    // request would count those of earlier rows, and a leftover autoReply would answer requests
    // that a test means to hold open.
    void init()
    {
        peer.requests.clear();
        peer.autoReply = QByteArray();
    }

    void startsEnglishToSpanish()
    {
        QWidget host;
        TessaryTranslator panel(&host);
        QCOMPARE(panel.size(), QSize(400, 479));
        QCOMPARE(panel.sourceLanguages()->count(), 37);
        QCOMPARE(panel.targetLanguages()->count(), 37);
        // The source box is compared by name and the target box by code, so both columns of the
        // table and its order are covered in one pass.
        for (int i = 0; i < 37; ++i) {
            QCOMPARE(panel.sourceLanguages()->itemText(i), QLatin1String(translationLanguages[size_t(i)].name));
            QCOMPARE(panel.targetLanguages()->itemData(i).toString(), QLatin1String(translationLanguages[size_t(i)].code));
        }
        QCOMPARE(panel.sourceLanguages()->currentText(), QStringLiteral("English"));
        QCOMPARE(panel.sourceLanguages()->currentData().toString(), QStringLiteral("en"));
        QCOMPARE(panel.targetLanguages()->currentText(), QStringLiteral("Spanish"));
        QCOMPARE(panel.targetLanguages()->currentData().toString(), QStringLiteral("es"));
        QCOMPARE(panel.busyIndicator()->pos(), QPoint(165, 272));
        QVERIFY(!panel.busyIndicator()->isVisibleTo(&panel));
        QVERIFY(!panel.resultTitle()->isVisibleTo(&panel));
        QVERIFY(!panel.speakerButton()->isVisibleTo(&panel));
        QVERIFY(!panel.resultText()->isVisibleTo(&panel));
    }

    void textReachesTheServiceEncoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target"); // display text of the target language
        // The target as it stands in the request line, still escaped: a space is %20, and "ü" is
        // its two UTF-8 bytes, %C3%BC.
        QTest::addColumn<QByteArray>("request");

        // Qt's HTTP client writes the "|" of the language pair as "%7C", its
        // escaped form, which a service reads as the same character.

        QTest::newRow("reserved characters and a non-ASCII letter")
                << "a & b | c # ü" << "Spanish" << QByteArray("/get?q=a%20%26%20b%20%7C%20c%20%23%20%C3%BC&langpair=en%7Ces");
        QTest::newRow("unreserved characters stay") << "x-y.z_w~" << "Spanish" << QByteArray("/get?q=x-y.z_w~&langpair=en%7Ces");
        QTest::newRow("the same language on both sides still asks")
                << "hello" << "English" << QByteArray("/get?q=hello&langpair=en%7Cen");
        // A plus sign has to go out as %2B, because many services read a bare "+" in a query as a
        // space.
        QTest::newRow("a code with a territory") << "plus + equals =" << "Chinese Simplified"
                                                 << QByteArray("/get?q=plus%20%2B%20equals%20%3D&langpair=en%7Czh-CN");
    }

    void textReachesTheServiceEncoded()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QByteArray, request);

        peer.autoReply = hola;
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        // Selects by display text. A text that is not in the list would leave Spanish selected,
        // and the comparison of the request would then fail.
        panel.targetLanguages()->setCurrentText(target);
        ask(panel, text);
        // Checked straight after the click, before the event loop is run to wait for the answer.
        QVERIFY(panel.busyIndicator()->isVisibleTo(&panel));
        QTRY_VERIFY_WITH_TIMEOUT(showsTranslation(panel, "hola"), 10000);
        QCOMPARE(peer.requests.size(), 1);
        QCOMPARE(peer.requests.first().target, request);
        // The raw comparison above fixes the exact bytes; this one decodes them as a service would
        // and must get back the text that was typed.
        const QUrlQuery query(QUrl::fromEncoded(peer.requests.first().target));
        QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), text);
    }

    void emptyTextSendsNothing()
    {
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        ask(panel, QString());
        QVERIFY(!panel.busyIndicator()->isVisibleTo(&panel));
        // Gives a request time to arrive; without the wait the list would be empty even if one
        // were on its way.
        QTest::qWait(300);
        QVERIFY(peer.requests.isEmpty());
    }

    // Each body fails to give a non-empty string at responseData.translatedText, each in a
    // different way: unreadable, empty, absent, and of the wrong type.
    void unavailable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("empty translation") << QByteArray(R"({"responseData":{"translatedText":""}})");
        QTest::newRow("no translation") << QByteArray(R"({"responseStatus":403})");
        QTest::newRow("a translation that is no string") << QByteArray(R"({"responseData":{"translatedText":7}})");
    }

    void unavailable()
    {
        QFETCH(QByteArray, body);
        peer.autoReply = body;
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        ask(panel, QStringLiteral("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(showsUnavailable(panel), 10000);
        // One request also shows that a bad answer is not followed by another try.
        QCOMPARE(peer.requests.size(), 1);
    }

    void refusedOrInsecureServiceIsUnavailable_data()
    {
        QTest::addColumn<QString>("base");
        // Listening for a moment gets a free port from the system; once closed, nothing answers
        // there and a connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), as a server that is not listening reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("refused") << QStringLiteral("https://127.0.0.1:%1").arg(port);
        // Never in clear: the same peer through plain HTTP is not asked.
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());
        QTest::newRow("no host") << QStringLiteral("https://");
    }

    void refusedOrInsecureServiceIsUnavailable()
    {
        QFETCH(QString, base);
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(base);
        ask(panel, QStringLiteral("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(showsUnavailable(panel), 10000);
        // This matters most for the plain http row: the peer does listen on that port, so an empty
        // list shows that the panel sent it no request.
        QVERIFY(peer.requests.isEmpty());
    }

    // With autoReply empty the peer takes the request and stays silent, so the panel's own time
    // limit has to end the wait.
    void noAnswerWithinTheLimit()
    {
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        QElapsedTimer elapsed;
        elapsed.start();
        ask(panel, QStringLiteral("hello"));
        // Once the request has arrived, the failure that follows can't be put down to a connection
        // that was not made.
        QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsUnavailable(panel), 10000);
        // The lower bound tells the time limit from an early failure, with 100 ms of slack for
        // coarse timers. The wait above is the upper bound, so it has to stay longer than
        // timeoutMs.
        QVERIFY2(elapsed.elapsed() >= TranslationLoader::timeoutMs - 100, qPrintable(QString::number(elapsed.elapsed())));
        // An answer after the limit changes nothing.
        peer.reply(0, hola);
        QTest::qWait(300);
        QVERIFY(showsUnavailable(panel));
    }

    void onlyTheLatestAnswerShows_data()
    {
        QTest::addColumn<bool>("latestFirst");
        QTest::newRow("answered in reverse order") << true;
        QTest::newRow("answered in order") << false;
    }

    void onlyTheLatestAnswerShows()
    {
        QFETCH(bool, latestFirst);
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        ask(panel, QStringLiteral("first"));
        // The first request must have reached the peer before the second is asked; otherwise there
        // might be no earlier answer to compete with.
        QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() == 1, 5000);
        ask(panel, QStringLiteral("second"));
        QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() == 2, 5000);
        // The index is looked up by the text sent instead of trusting the order of arrival. With
        // exactly two requests the other one is 1 - first: 0 gives 1, and 1 gives 0.
        const int first = peer.requests.at(0).target.contains("first") ? 0 : 1;
        const int second = 1 - first;

        const QByteArray firstAnswer = R"({"responseData":{"translatedText":"primero"}})";
        const QByteArray secondAnswer = R"({"responseData":{"translatedText":"segundo"}})";
        if (latestFirst) {
            peer.reply(second, secondAnswer);
            // The second answer has to be on show before the first is sent, or the reverse order
            // would not be tested.
            QTRY_VERIFY_WITH_TIMEOUT(showsTranslation(panel, "segundo"), 5000);
            peer.reply(first, firstAnswer);
        } else {
            peer.reply(first, firstAnswer);
            // The busy indicator follows the latest request.
            QTest::qWait(500);
            QVERIFY(panel.busyIndicator()->isVisibleTo(&panel));
            QVERIFY(!panel.resultText()->isVisibleTo(&panel));
            peer.reply(second, secondAnswer);
        }
        QTRY_VERIFY_WITH_TIMEOUT(showsTranslation(panel, "segundo"), 5000);
        // A late "primero" would need a moment to overwrite the result, so the same state is
        // checked again after a pause.
        QTest::qWait(500);
        QVERIFY(showsTranslation(panel, "segundo"));
    }

    // Clearing empties the source text but doesn't cancel the request: the busy indicator and the
    // target language stay, and the answer still shows when it comes.
    void clearWhileWaiting()
    {
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        ask(panel, QStringLiteral("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() == 1, 5000);
        QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
        QVERIFY(panel.sourceEdit()->toPlainText().isEmpty());
        QVERIFY(panel.busyIndicator()->isVisibleTo(&panel));
        QCOMPARE(panel.targetLanguages()->currentText(), QStringLiteral("Spanish"));
        peer.reply(0, hola);
        QTRY_VERIFY_WITH_TIMEOUT(showsTranslation(panel, "hola"), 5000);
    }

    // Whatever the machine has for sound, the speaker speaks the sent text's
    // language or does nothing, and never brings the panel down.
    void speakerSpeaksTheSentTextsLanguage()
    {
        peer.autoReply = hola;
        QWidget host;
        TessaryTranslator panel(&host);
        panel.setServiceBase(peer.base());
        panel.sourceLanguages()->setCurrentText(QStringLiteral("German"));
        ask(panel, QStringLiteral("hallo"));
        QTRY_VERIFY_WITH_TIMEOUT(showsTranslation(panel, "hola"), 10000);
        // Edited and the language changed after sending: the sent ones count.
        panel.sourceEdit()->setPlainText(QStringLiteral("something else"));
        panel.sourceLanguages()->setCurrentText(QStringLiteral("French"));
        QTest::mouseClick(panel.speakerButton(), Qt::LeftButton);
        QTest::qWait(200);
        // Three outcomes pass: the locale is German, the engine lists no plain German locale, or
        // the engine is in its error state. French, chosen after sending, can pass through the
        // last two alone.
        const QLocale spoken = panel.speech()->locale();
        // An engine without a German voice keeps its own locale.
        QVERIFY2(spoken.language() == QLocale::German || panel.speech()->availableLocales().indexOf(QLocale(QLocale::German)) < 0
                         || panel.speech()->state() == QTextToSpeech::Error,
                 qPrintable(spoken.name()));
        // Keeps the speech from running on into the tests that follow.
        panel.speech()->stop();
    }

    // With a parent that has the slot, the panel asks once and leaves its own visibility alone;
    // with a plain parent it hides itself.
    void closeButtonAsksTheParentToSlideItAway()
    {
        SlidingParent parent;
        TessaryTranslator panel(&parent);
        QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
        QCOMPARE(parent.hideRequests, 1);
        QVERIFY(panel.isVisibleTo(&parent));

        QWidget plain;
        TessaryTranslator alone(&plain);
        QTest::mouseClick(alone.closeButton(), Qt::LeftButton);
        QVERIFY(!alone.isVisibleTo(&plain));
    }

    // The points are in panel coordinates. The rows at y 39 and y 40 fix the lower edge of the
    // draggable title row to the pixel.
    void dragging_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("moves");
        QTest::newRow("by the title row") << QPoint(200, 20) << true;
        QTest::newRow("just above the line") << QPoint(100, 39) << true;
        QTest::newRow("below the title row") << QPoint(200, 40) << false;
        QTest::newRow("on the text") << QPoint(200, 100) << false;
    }

    void dragging()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, moves);

        QWidget host;
        host.resize(1000, 800);
        TessaryTranslator panel(&host);
        panel.move(50, 60);
        host.show();
        // The window must be on screen for mapToGlobal() to give real positions.
        QVERIFY(QTest::qWaitForWindowExposed(&host, TestSupport::windowWaitMs));
        // A real press goes to the deepest child under the pointer, so it is sent there; childAt()
        // gives null on the bare panel, which then takes the press itself.
        QWidget *target = panel.childAt(press) ? panel.childAt(press) : &panel;
        const QPoint local = target->mapFrom(&panel, press);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        // Built by hand to state what a drag looks like: no button caused the event, the left one
        // is held down, and the global position agrees with the local one.
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(120, 80)),
                         QPointF(target->mapToGlobal(local + QPoint(120, 80))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(120, 80));
        // Moved by (120, 80): 50 + 120 = 170 and 60 + 80 = 140. A panel of 400 by 479 still fits
        // in the host of 1000 by 800 there, so its edges play no part.
        QCOMPARE(panel.pos(), moves ? QPoint(170, 140) : QPoint(50, 60));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc include has to stay at the end,
// as the Q_OBJECT classes are defined in this .cpp.
QTEST_MAIN(TestTranslator)
#include "tst_translator.moc"
