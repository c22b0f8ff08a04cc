#include "db/issuenumber.h"

#include <QRegularExpression>

QString normalizedNumber(const QString &number)
{
    QString normal = number.trimmed().toCaseFolded();
    if (normal.startsWith(QLatin1Char('0')) || normal.startsWith(QLatin1String("-0"))) {
        // Without Unicode properties \d is an ASCII digit, so other scripts'
        // digits are left as they are. The sign and the last digit stay.
        static const QRegularExpression leadingZeros(QStringLiteral("^(-?)0+(?=\\d)"));
        normal.replace(leadingZeros, QStringLiteral("\\1"));
    }
    return normal;
}

bool sameNumber(const QString &a, const QString &b)
{
    return normalizedNumber(a) == normalizedNumber(b);
}
