#pragma once

#include "network/httpworker.h"

// Fetches the published latest version number (a plain-text file) and
// signals when it is newer than the version built into the program. Its
// own dataReady() is queued back to the creating thread, where the check and
// newVersionDetected() run. Touches the network.
class HttpVersionChecker : public HttpWorker
{
    Q_OBJECT

public:
    // versionFileUrl: the published file; the programs pass the build's
    // (TESSARY_VERSION_FILE_URL, defaultVersionFileUrl()), tests their own.
    explicit HttpVersionChecker(const QString &versionFileUrl);

    static QString defaultVersionFileUrl() { return QStringLiteral(TESSARY_VERSION_FILE_URL); }
    static QString userAgentText();

signals:
    void newVersionDetected();

public slots:
    // True (and newVersionDetected()) when the trimmed text is exactly a
    // version of three numeric segments greater than the program's own.
    bool checkNewVersion(const QString &sourceContent);
    void checkNewVersion(const QByteArray &data);
};
