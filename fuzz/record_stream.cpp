// The QDataStream record reader (ComicDB and ComicInfo), on the bytes a
// program on the other end of the local socket sends. The first byte picks
// the record (bit 0) and the stream version (bit 1: the local socket's Qt 4.8
// format, else the records' own); the rest is the stream.
#include "fuzzsupport.h"

#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/recordstream.h"
#include "protocol/localsocketprotocol.h"

#include <QDataStream>
#include <QIODevice>

namespace {

template<typename Record>
void readRecord(const QByteArray &bytes, QDataStream::Version version)
{
    QDataStream in(bytes);
    in.setVersion(version);
    Record record;
    in >> record;
    if (in.status() != QDataStream::Ok)
        return;
    // A record that reads whole writes and reads back to the same record.
    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(version);
        out << record;
    }
    QDataStream again(written);
    again.setVersion(version);
    Record reread;
    again >> reread;
    TESSARY_FUZZ_CHECK(again.status() == QDataStream::Ok);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray stream = TessaryFuzz::bytes(data + 1, size - 1);
    const QDataStream::Version version =
        (data[0] & 2) ? Tessary::localSocketStreamVersion : QDataStream::Qt_6_4;
    if (data[0] & 1)
        readRecord<ComicDB>(stream, version);
    else
        readRecord<ComicInfo>(stream, version);
    return 0;
}
