#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets, both under libFuzzer and in the corpus replay
// that the normal test run builds without it.
namespace TessaryFuzz {

// The input the way the programs hand it to a reader: an owned QByteArray,
// terminated like every other.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The readers log what they reject; millions of runs would drown the
// fuzzer's own output. A fatal message still ends the run as a finding.
inline void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

inline void silenceMessages()
{
    qInstallMessageHandler(dropMessage);
}

inline char **applicationArguments(int &argc)
{
    static char name[] = "tessary-fuzz";
    static char *argv[] = { name, nullptr };
    argc = 1;
    return argv;
}

// Created once and kept for the life of the process, as in the programs.
inline void ensureCoreApplication()
{
    static int argc = 0;
    static char **argv = applicationArguments(argc);
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // QCoreApplication::instance() holds it
}

inline void ensureGuiApplication()
{
    static int argc = 0;
    static char **argv = applicationArguments(argc);
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv); // QCoreApplication::instance() holds it
    }
}

// A broken promise of a reader's interface is a finding like a crash.
[[noreturn]] inline void checkFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace TessaryFuzz

#define TESSARY_FUZZ_CHECK(condition)                                        \
    do {                                                                     \
        if (!(condition))                                                    \
            ::TessaryFuzz::checkFailed(#condition, __FILE__, __LINE__);      \
    } while (false)
