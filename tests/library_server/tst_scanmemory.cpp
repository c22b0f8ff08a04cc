// What a scan holds at its peak when every cover is a large PNG, which no
// reader can shrink while decoding: comics whose cover is a 16000 x 16000
// grey PNG (a few hundred KB each, inside the page limit). Each cover
// decoded whole takes over a gigabyte; the scan's parallel windows decoding
// them at once used to add those up. The peak resident size of the whole
// create-library run stays under 2 GB.
//
// The peak is the child's own (getrusage of the waited-for children), so
// this test runs no other program before it. An address-space limit would
// say the same more directly, but the sanitizers reserve terabytes of
// address space.

#include "libraryfixtures.h"
#include "serverrun.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace LibraryFixtures;
using namespace ServerRun;

class TestScanMemory : public QObject
{
    Q_OBJECT

private slots:
    void largePngCoversAreDecodedOneAtATime();
};

void TestScanMemory::largePngCoversAreDecodedOneAtATime()
{
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString library = dir.filePath(QStringLiteral("large covers"));
    constexpr int comics = 4;
    {
        QImage cover(16000, 16000, QImage::Format_Grayscale8);
        cover.fill(180);
        for (int c = 0; c < comics; ++c) {
            // Distinct files, so each is a comic of its own.
            cover.setPixel(c, 0, qRgb(c, c, c));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(cover.save(&buffer, "PNG"));
            QVERIFY(writeZip(library + QStringLiteral("/comic %1.cbz").arg(c), { { QStringLiteral("01.png"), png } }));
        }
    }

    const Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Large"), library });
    QCOMPARE(run.exitCode, 0);
    QDir covers(library + QStringLiteral("/.tessarylibrary/covers"));
    QCOMPARE(covers.entryList({ QStringLiteral("*.jpg") }, QDir::Files).size(), comics);

    rusage usage {};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    const qint64 peakMiB = qint64(usage.ru_maxrss) / 1024;
    qInfo("peak resident size of create-library: %lld MiB", static_cast<long long>(peakMiB));
    QVERIFY2(peakMiB < 2048, qPrintable(QStringLiteral("%1 MiB").arg(peakMiB)));
}

QTEST_GUILESS_MAIN(TestScanMemory)
#include "tst_scanmemory.moc"
