#include "server/runningbanner.h"

#include "http/globalipaddresses.h"
#include "http/httplistener.h"
#include "http/tessaryhttpserver.h"
#include "log/logger.h"
#include "web/qrcode.h"

QStringList qrCodeHalfBlockLines(const QString &text)
{
    const std::optional<QrCode> code = QrCode::encode(text.toLocal8Bit());
    if (!code)
        return {};
    const int size = code->size();
    const auto dark = [&code](int x, int y) { return code->isDark(x, y); };
    QStringList lines;
    for (int y = -4; y < size + 4; y += 2) {
        QString line;
        for (int x = -5; x < size + 5; ++x) {
            const bool upper = dark(x, y);
            const bool lower = dark(x, y + 1);
            if (upper && lower)
                line += QLatin1Char(' ');
            else if (lower)
                line += QChar(0x2580); // upper half block
            else if (upper)
                line += QChar(0x2584); // lower half block
            else
                line += QChar(0x2588); // full block
        }
        lines << line;
    }
    return lines;
}

void printRunningBanner(const TessaryHttpServer &server)
{
    const QStringList addresses = globalIpAddresses();
    if (addresses.isEmpty()) {
        QLOG_WARN() << "Running, but no global network interfaces were detected";
        return;
    }
    QLOG_INFO().noquote() << "Running on"
                          << addresses.first() + QLatin1Char(':') + server.portText() + QLatin1Char('\n');
    const QString port = server.listener() ? QString::number(server.listener()->serverPort()) : QStringLiteral("-1");
    const QStringList lines = qrCodeHalfBlockLines(addresses.first() + QLatin1Char(':') + port);
    for (const QString &line : lines) {
        QLOG_INFO().noquote() << line;
    }
    if (addresses.size() > 1) {
        QLOG_INFO().noquote() << addresses.size() - 1 << "more network interfaces detected";
    }
}
