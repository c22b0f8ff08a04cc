#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A QR code of a text's bytes (up to the first NUL), error correction low,
// the smallest version and the most compact segment modes that hold them: the one encoder behind the console banner's
// and the web page's codes, each drawing the modules its own way.
class QrCode
{
public:
    // No value when the bytes do not fit in any QR code version.
    static std::optional<QrCode> encode(const QByteArray &bytes);

    // Modules per side, without a quiet zone.
    int size() const { return m_size; }
    // Whether the module is dark; false (light) outside the code, so that a
    // drawing adds its quiet zone by asking beyond the edges.
    bool isDark(int x, int y) const;

private:
    QrCode(int size, QList<bool> modules);

    int m_size = 0;
    QList<bool> m_modules; // row by row
};
