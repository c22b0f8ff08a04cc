/*
 * Reads ARJ archives by running an external program and parsing what it prints. list() must run
 * first: it fills m_items, and an entry's position there is the number extract() takes. extract()
 * starts one process for each entry it can read and hands the sink one result per requested item,
 * in the order asked. Sizes are checked against entryLimit() twice, first as listed and then as
 * the bytes arrive.
 */
#include "sevenzipprogrambackend.h"

#include "comic/compressedarchive.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Limits each single wait, not a whole extraction: the count starts again whenever output arrives.
constexpr int programTimeoutMs = 120000;

void prepare(QProcess *process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Names are listed in the locale's encoding: make it UTF-8.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(environment);
    // With no input to read, a question from the program meets end of file instead of waiting for
    // an answer.
    process->setStandardInputFile(QProcess::nullDevice());
}

} // namespace

SevenZipProgramBackend::SevenZipProgramBackend(const QString &filePath)
    : m_filePath(filePath)
    , m_program(programPath())
{
}

QString SevenZipProgramBackend::programPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

bool SevenZipProgramBackend::list(QList<ArchiveItem> *items)
{
    items->clear();
    m_items.clear();
    if (m_program.isEmpty()) {
        qDebug() << "Can not open archive";
        qDebug() << "ARJ archives are read through 7zz, which is not installed";
        return false;
    }
    QProcess process;
    prepare(&process);
    // The "--" ends the switches, so an archive path that begins with a dash is still taken as a
    // file name.
    process.start(m_program,
                  { QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-tarj"), QStringLiteral("-spd"),
                    QStringLiteral("--"), m_filePath });
    if (!process.waitForFinished(programTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        qDebug() << "Can not open archive";
        qDebug() << "7zz:" << process.readAllStandardError().trimmed();
        return false;
    }

    // The technical listing: a block of "Key = value" lines per item after a
    // line of ten dashes, blocks separated by empty lines.
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    bool inItems = false;
    Listed current;
    bool haveCurrent = false;
    // Closes the current block if it had a Path. An empty line, the next Path and the end of the
    // output all call it, and haveCurrent keeps an item from being added twice.
    auto flush = [&] {
        if (haveCurrent)
            m_items.append(current);
        current = Listed();
        haveCurrent = false;
    };
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The lines above the dashes describe the archive itself; a Path among them must not
        // become an item.
        if (!inItems) {
            inItems = line == "----------";
            continue;
        }
        if (line.isEmpty()) {
            flush();
            continue;
        }
        // Splits at the first " = " only, so "Path = a = b.jpg" gives the key Path and the value
        // "a = b.jpg".
        const qsizetype separator = line.indexOf(" = ");
        const QByteArray key = separator < 0 ? line.trimmed() : line.left(separator);
        const QByteArray value = separator < 0 ? QByteArray() : line.mid(separator + 3);
        if (key == "Path") {
            flush();
            current.path = QString::fromUtf8(value);
            haveCurrent = true;
        } else if (key == "Folder") {
            current.isDirectory = value == "+";
        } else if (key == "Encrypted") {
            current.encrypted = value == "+";
        } else if (key == "Size") {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            // -1 stands for an unknown size; extract() then accepts whatever length the program
            // delivers.
            current.size = ok ? size : -1;
        }
    }
    flush();
    // Same order as m_items, so the caller's positions match the ones extract() looks up.
    for (const Listed &listed : std::as_const(m_items))
        items->append({ listed.path, listed.isDirectory });
    return true;
}

bool SevenZipProgramBackend::extract(const QList<quint32> &items, const ItemSink &sink)
{
    for (quint32 item : items) {
        // Also catches every item when list() has not run or has failed, as m_items is then empty.
        if (item >= quint32(m_items.size()) || m_program.isEmpty()) {
            sink(item, ItemResult::DataError, QByteArray());
            continue;
        }
        const Listed &listed = m_items.at(item);
        if (listed.encrypted) {
            qDebug() << "Password is not defined";
            sink(item, ItemResult::Encrypted, QByteArray());
            continue;
        }
        if (listed.size > entryLimit()) {
            qDebug() << "entry too large:" << listed.size << "bytes";
            sink(item, ItemResult::TooLarge, QByteArray());
            continue;
        }

        QProcess process;
        prepare(&process);
        process.start(m_program,
                      { QStringLiteral("e"), QStringLiteral("-so"), QStringLiteral("-tarj"), QStringLiteral("-spd"),
                        QStringLiteral("-bd"), QStringLiteral("-y"), QStringLiteral("--"), m_filePath, listed.path });
        QByteArray data;
        bool tooLarge = false;
        // The program can end with output still buffered, so the loop goes on until both are
        // exhausted.
        while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
            if (process.bytesAvailable() == 0 && !process.waitForReadyRead(programTimeoutMs)) {
                // A failed wait means either a timeout or the program's end. Only the first leaves
                // it running; killing it makes the exit abnormal, so the partial data is not
                // reported as Ok.
                if (process.state() != QProcess::NotRunning) {
                    process.kill();
                    process.waitForFinished();
                }
                break;
            }
            const QByteArray piece = process.readAllStandardOutput();
            // The listed size may be unknown or too small, so the real bytes are counted before
            // they are appended.
            if (data.size() + piece.size() > entryLimit()) {
                tooLarge = true;
                process.kill();
                process.waitForFinished();
                break;
            }
            // Passes the larger of the listed size and the bytes about to be held: with 1000
            // listed and pieces of 400 and 700, first 1000, then 1100.
            reserveEntryBytes(std::max<qint64>(listed.size, data.size() + piece.size()));
            data.append(piece);
        }
        process.waitForFinished(programTimeoutMs);
        // Picks up output that arrived between the last read and the program's end.
        const QByteArray rest = process.readAllStandardOutput();
        if (data.size() + rest.size() > entryLimit()) {
            tooLarge = true;
        } else {
            reserveEntryBytes(data.size() + rest.size());
            data.append(rest);
        }
        const QByteArray errors = process.readAllStandardError();

        if (tooLarge) {
            // A clean exit is not enough for Ok: output shorter or longer than a known listed size
            // ends as an error below.
            sink(item, ItemResult::TooLarge, QByteArray());
        } else if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                   && (listed.size < 0 || data.size() == listed.size)) {
            sink(item, ItemResult::Ok, data);
        } else {
            qDebug() << "7zz:" << errors.trimmed();
            if (errors.contains("CRC Failed"))
                sink(item, ItemResult::CrcError, QByteArray());
            else if (errors.contains("Unsupported Method"))
                sink(item, ItemResult::UnsupportedMethod, QByteArray());
            else
                sink(item, ItemResult::DataError, QByteArray());
        }
    }
    // True even when entries failed; their results reach the caller through the sink alone.
    return true;
}
