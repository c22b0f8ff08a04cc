#pragma once

#include <QtGlobal>

// The Qt message handler every program installs first thing in main, so that
// Qt's own debug, info, warning, critical and fatal messages reach the logger
// at its debug, info, warn, error and fatal levels.
void qtMessageToLog(QtMsgType type, const QMessageLogContext &context, const QString &message);
