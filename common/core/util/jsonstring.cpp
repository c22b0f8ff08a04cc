/*
 * Writes UTF-16 text as a quoted JSON string in one pass. The output is first grown to its
 * worst-case length, filled through a raw pointer without bounds checks, and cut to the length
 * written at the end, so a new kind of escape must stay within the bound.
 */
#include "util/jsonstring.h"

namespace {

char hexDigit(uint value)
{
    return "0123456789abcdef"[value & 0xf];
}

char *writeEscape(char *out, char16_t unit)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigit(unit >> 12);
    *out++ = hexDigit(unit >> 8);
    *out++ = hexDigit(unit >> 4);
    *out++ = hexDigit(unit);
    return out;
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // At most six bytes a UTF-16 unit (an escape), and the two quotes.
    const qsizetype used = out.size();
    out.resize(used + text.size() * 6 + 2);
    // Taken after the resize, which may move the buffer.
    char *write = out.data() + used;
    *write++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *write++ = char(u);
                continue;
            }
            *write++ = '\\';
            switch (u) {
            case '"':
                *write++ = '"';
                break;
            case '\\':
                *write++ = '\\';
                break;
            case '\b':
                *write++ = 'b';
                break;
            case '\f':
                *write++ = 'f';
                break;
            case '\n':
                *write++ = 'n';
                break;
            case '\r':
                *write++ = 'r';
                break;
            case '\t':
                *write++ = 't';
                break;
            default:
                *write++ = 'u';
                *write++ = '0';
                *write++ = '0';
                *write++ = hexDigit(u >> 4);
                *write++ = hexDigit(u);
            }
        } else if (u < 0x800) {
            *write++ = char(0xc0 | (u >> 6));
            *write++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // The test against end comes before the read of the next unit, so a high surrogate
            // that ends the text is escaped instead of reading past it.
            if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
                // The pair d83d de00 is U+1F600 and leaves as the four bytes f0 9f 98 80, well
                // under the twelve reserved for two units.
                const char32_t point = QChar::surrogateToUcs4(u, *unit++);
                *write++ = char(0xf0 | (point >> 18));
                *write++ = char(0x80 | ((point >> 12) & 0x3f));
                *write++ = char(0x80 | ((point >> 6) & 0x3f));
                *write++ = char(0x80 | (point & 0x3f));
            } else {
                write = writeEscape(write, u);
            }
        } else {
            *write++ = char(0xe0 | (u >> 12));
            *write++ = char(0x80 | ((u >> 6) & 0x3f));
            *write++ = char(0x80 | (u & 0x3f));
        }
    }
    *write++ = '"';
    out.resize(write - out.constData());
}
