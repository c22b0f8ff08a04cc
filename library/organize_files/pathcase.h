#pragma once

#include <QString>
#include <QStringView>

namespace OrganizeFiles {

// The lower-cased form that the organizer's case-insensitive checks and
// orders compare. QString::toLower walks Unicode's tables for every
// character; paths are mostly ASCII, and lowering those by hand keeps a
// rebuild of a plan or a preview close to the cost of the work itself.
inline QString lowerCasePath(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return text.toString().toLower();
        *to++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
    }
    return out;
}

} // namespace OrganizeFiles
