#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

// The real-world samples shared beside the project. TESSARY_SHARED_DATA points
// elsewhere; tests that need them QSKIP when this returns an empty string.
inline QString sharedDataDir()
{
    QString dir = qEnvironmentVariable("TESSARY_SHARED_DATA");
    if (dir.isEmpty())
        dir = QStringLiteral(TESSARY_SHARED_DATA_DIR);
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

// Small fixtures committed under tests/.
inline QString testDataDir()
{
    return QStringLiteral(TESSARY_TEST_DATA_DIR);
}

} // namespace TestSupport
