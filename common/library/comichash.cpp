/*
 * Digests at most the leading comicHashPrefixBytes of a file and appends the size of the whole
 * file, so files with equal beginnings but different lengths still differ.
 */
#include "library/comichash.h"

#include <QCryptographicHash>
#include <QFile>

QString comicHash(const QFileInfo &file)
{
    QFile input(file.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = input.read(comicHashPrefixBytes);
    // A read error is not an empty file either.
    if (input.error() != QFileDevice::NoError)
        return {};
    const QByteArray digest = QCryptographicHash::hash(head, QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest) + QString::number(file.size());
}
