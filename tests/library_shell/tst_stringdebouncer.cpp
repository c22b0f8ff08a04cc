// The search text debouncer: one emission with the last text once the
// stream of texts has been quiet for the timeout.
#include "shell/kdstringsignaldebouncer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestStringDebouncer : public QObject
{
    Q_OBJECT

    // Feeds the texts, each after its pause (ms since the previous call),
    // then waits for the stream to settle.
    static QStringList emissions(int timeout, const QList<QPair<int, QString>> &feed)
    {
        KDToolBox::KDStringSignalDebouncer debouncer;
        debouncer.setTimeout(timeout);
        QSignalSpy spy(&debouncer, &KDToolBox::KDStringSignalDebouncer::triggered);
        for (const auto &[pause, text] : feed) {
            if (pause > 0)
                QTest::qWait(pause);
            debouncer.throttle(text);
        }
        QTest::qWait(timeout * 3);
        QStringList texts;
        for (const QList<QVariant> &arguments : spy)
            texts.append(arguments.at(0).toString());
        return texts;
    }

private slots:
    void emitsTheLastTextOfEachQuietGap_data()
    {
        using Feed = QList<QPair<int, QString>>;
        QTest::addColumn<int>("timeout");
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<QStringList>("expected");
        // Short rows: pauses well inside or well beyond the timeout, so a loaded
        // machine does not move a text across the gap.
        QTest::newRow("three close texts") << 100 << Feed{{0, "a"}, {20, "ab"}, {20, "abc"}} << QStringList{"abc"};
        QTest::newRow("two far texts") << 100 << Feed{{0, "a"}, {250, "b"}} << QStringList{"a", "b"};
        QTest::newRow("same text twice") << 100 << Feed{{0, "x"}, {0, "x"}} << QStringList{"x"};
        QTest::newRow("same text after an emission") << 100 << Feed{{0, "x"}, {250, "x"}} << QStringList{"x", "x"};
        QTest::newRow("empty text") << 100 << Feed{{0, "abc"}, {20, ""}} << QStringList{""};
        QTest::newRow("window timeout, close") << 400 << Feed{{0, "a"}, {100, "ab"}, {100, "abc"}}
                                               << QStringList{"abc"};
        QTest::newRow("window timeout, far") << 400 << Feed{{0, "a"}, {500, "b"}} << QStringList{"a", "b"};
    }
    void emitsTheLastTextOfEachQuietGap()
    {
        using Feed = QList<QPair<int, QString>>;
        QFETCH(int, timeout);
        QFETCH(Feed, feed);
        QFETCH(QStringList, expected);
        QCOMPARE(emissions(timeout, feed), expected);
    }

    // The emission comes no earlier than the timeout after the last call.
    void waitsTheWholeTimeoutAfterTheLastCall()
    {
        KDToolBox::KDStringSignalDebouncer debouncer;
        debouncer.setTimeout(400);
        QCOMPARE(debouncer.timeout(), 400);
        QSignalSpy spy(&debouncer, &KDToolBox::KDStringSignalDebouncer::triggered);
        QElapsedTimer clock;
        debouncer.throttle(QStringLiteral("a"));
        QTest::qWait(100);
        // Started before the call, so the clock never runs behind the timer.
        clock.start();
        debouncer.throttle(QStringLiteral("ab"));
        QVERIFY(spy.wait(2000));
        // The default coarse timer may fire up to 5 % early, and whole
        // milliseconds round down; a timer kept from the first call would
        // fire about 300 ms after the second.
        QVERIFY2(clock.elapsed() >= 370, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(spy.size(), 1);
    }

    void destructionEmitsAPendingText()
    {
        auto debouncer = std::make_unique<KDToolBox::KDStringSignalDebouncer>();
        debouncer->setTimeout(400);
        QStringList texts;
        connect(debouncer.get(), &KDToolBox::KDStringSignalDebouncer::triggered, this,
                [&texts](const QString &text) { texts.append(text); });
        debouncer->throttle(QStringLiteral("pending"));
        QTest::qWait(100);
        debouncer.reset();
        QCOMPARE(texts, QStringList{QStringLiteral("pending")});
    }

    void destructionWhenIdleEmitsNothing()
    {
        auto debouncer = std::make_unique<KDToolBox::KDStringSignalDebouncer>();
        debouncer->setTimeout(20);
        QStringList texts;
        connect(debouncer.get(), &KDToolBox::KDStringSignalDebouncer::triggered, this,
                [&texts](const QString &text) { texts.append(text); });
        debouncer->throttle(QStringLiteral("once"));
        QTRY_COMPARE(texts.size(), 1);
        debouncer.reset();
        QCOMPARE(texts, QStringList{QStringLiteral("once")});
    }

    void timeoutChangeIsSignalled()
    {
        KDToolBox::KDGenericSignalThrottler throttler(KDToolBox::KDGenericSignalThrottler::Kind::Debouncer,
                                                      KDToolBox::KDGenericSignalThrottler::EmissionPolicy::Trailing);
        QSignalSpy spy(&throttler, &KDToolBox::KDGenericSignalThrottler::timeoutChanged);
        throttler.setTimeout(400);
        throttler.setTimeout(400);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 400);
    }
};

QTEST_GUILESS_MAIN(TestStringDebouncer)
#include "tst_stringdebouncer.moc"
