/*
 * Compares a downloaded version text with the version built into the program. The reply's bytes
 * arrive through dataReady(), are decoded as UTF-8 and go to the QString overload, which alone
 * decides whether newVersionDetected() is emitted.
 */
#include "httpversionchecker.h"

#include <QVersionNumber>

HttpVersionChecker::HttpVersionChecker(const QString &versionFileUrl)
    : HttpWorker(versionFileUrl, userAgentText())
{
    connect(this, &HttpWorker::dataReady, this, qOverload<const QByteArray &>(&HttpVersionChecker::checkNewVersion));
}

QString HttpVersionChecker::userAgentText()
{
    return QStringLiteral("Tessary - Comic Reader/") + QStringLiteral(TESSARY_VERSION);
}

bool HttpVersionChecker::checkNewVersion(const QString &sourceContent)
{
    const QVersionNumber current = QVersionNumber::fromString(QStringLiteral(TESSARY_VERSION));
    const QString text = sourceContent.trimmed();
    qsizetype suffixIndex = -1;
    const QVersionNumber published = QVersionNumber::fromString(text, &suffixIndex);
    // suffixIndex is where the number ends, so trailing text fails: "9.1.0-beta" stops at 5 of 10
    // characters. "9.1" fails for having two segments.
    if (text.isEmpty() || suffixIndex != text.size() || published.segmentCount() != 3)
        return false;
    if (!current.isNull() && !published.isNull() && published > current) {
        emit newVersionDetected();
        return true;
    }
    return false;
}

void HttpVersionChecker::checkNewVersion(const QByteArray &data)
{
    checkNewVersion(QString::fromUtf8(data));
}
