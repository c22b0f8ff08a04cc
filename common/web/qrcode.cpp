#include "web/qrcode.h"

#include <qrcodegen.hpp>

#include <stdexcept>

std::optional<QrCode> QrCode::encode(const QByteArray &bytes)
{
    try {
        // As text, so that an address gets the compact alphanumeric segments.
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(bytes.constData(), qrcodegen::QrCode::Ecc::LOW);
        const int size = code.getSize();
        QList<bool> modules;
        modules.reserve(qsizetype(size) * size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                modules.append(code.getModule(x, y));
        }
        return QrCode(size, std::move(modules));
    } catch (const std::length_error &) {
        // The library reports data too long for any version this way.
        return std::nullopt;
    }
}

QrCode::QrCode(int size, QList<bool> modules)
    : m_size(size)
    , m_modules(std::move(modules))
{
}

bool QrCode::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules.at(qsizetype(y) * m_size + x);
}
