#pragma once

#include "comic/httpworker.h"

// Fetches the published latest version number (a plain-text file) and
// signals when it is newer than the version built into the program. Its
// own dataReady() is queued back to the creating thread, where the check and
// newVersionDetected() run. Touches the network.
class HttpVersionChecker : public HttpWorker
{
    Q_OBJECT

public:
    // The version file named by the build (TESSARY_VERSION_FILE_URL).
    HttpVersionChecker();
    // A version file of the caller's choosing (a setting).
    explicit HttpVersionChecker(const QString &versionFileUrl);

    static QString defaultVersionFileUrl();
    static QString userAgentText();

signals:
    void newVersionDetected();

public slots:
    // True (and newVersionDetected()) when the trimmed text is exactly a
    // version of three numeric segments greater than the program's own.
    bool checkNewVersion(const QString &sourceContent);
    void checkNewVersion(const QByteArray &data);
};
