#pragma once

#include "comic/archivebackend.h"

#include <QStringList>

// ARJ through the 7-Zip program "7zz" (Debian package 7zip): listed with
// "7zz l -slt", each entry extracted to standard output with "7zz e -so".
// ARJ compresses every file by itself, so one process per entry costs no
// repeated decompression. The program runs without a shell, with wildcard
// matching off, so entry names reach it as plain names.
class SevenZipProgramBackend : public ArchiveBackend
{
public:
    explicit SevenZipProgramBackend(const QString &filePath);

    // The program's path, or empty when it is not installed. Reads the disk.
    static QString programPath();

    bool list(QList<ArchiveItem> *items) override;
    bool extract(const QList<quint32> &items, const ItemSink &sink) override;

private:
    struct Listed
    {
        QString path;
        bool isDirectory = false;
        bool encrypted = false;
        qint64 size = -1;
    };

    QString m_filePath;
    QString m_program;
    QList<Listed> m_items;
};
