/*
 * Translates Qt's message types to the logger's levels and passes the text on when the logger
 * admits that level.
 */
#include "qtmessagetolog.h"

#include "logger.h"

void qtMessageToLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    using Tessary::LogLevel;
    // A type outside the cases below is logged at Debug, since nothing else sets level.
    LogLevel level = LogLevel::Debug;
    switch (type) {
    case QtDebugMsg:
        level = LogLevel::Debug;
        break;
    case QtInfoMsg:
        level = LogLevel::Info;
        break;
    case QtWarningMsg:
        level = LogLevel::Warn;
        break;
    case QtCriticalMsg:
        level = LogLevel::Error;
        break;
    case QtFatalMsg:
        level = LogLevel::Fatal;
        break;
    }
    auto &logger = Tessary::Logger::instance();
    if (logger.admits(level))
        logger.write(level, QString::fromLocal8Bit(message.toLocal8Bit()));
}
