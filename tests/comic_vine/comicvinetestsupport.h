#pragma once

// What the Comic Vine tests share: the settings that point the client at the
// stand-in service, and a way to make a blocking call from another thread
// while the stand-in answers on the test's own.

#include "comic_vine/comicvinesettings.h"
#include "fakecomicvine.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace ComicVineTest {

// A made-up key: no real key belongs in a test.
inline const QString apiKey = QStringLiteral("test-key-0123");

inline void prepareApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationVersion(QStringLiteral("10.5.1"));
}

inline void writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(ComicVineSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(ComicVineSettings::group);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

// Clients made afterwards ask the stand-in, with the given key.
inline void useFake(const FakeComicVine &fake, const QString &key = apiKey)
{
    writeSetting(ComicVineSettings::baseUrlKey, fake.baseUrl());
    writeSetting(ComicVineSettings::userAgentKey, QVariant());
    writeSetting(ComicVineSettings::apiKeyKey, key);
}

// Runs the call on a thread of its own and serves the event loop of the
// test's thread (where the stand-in answers) until it returns.
inline bool runElsewhere(const std::function<void()> &call, int timeoutMs = 30000)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThread> thread(QThread::create([call, done] {
        call();
        done->store(true);
    }));
    thread->start();
    const bool finished = QTest::qWaitFor([&done] { return done->load(); }, timeoutMs);
    thread->wait();
    return finished;
}

} // namespace ComicVineTest
