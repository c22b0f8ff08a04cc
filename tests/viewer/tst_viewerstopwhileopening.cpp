// The Tessary viewer program on a display of its own, stopped by SIGTERM
// while a box of its start-up (the comic not found, no library to ask) is
// up: it ends at once with 0, as on any other stop, and never goes on to
// show its window.

#include "viewer/fakelibraryserver.h"
#include "viewer/viewerfixtures.h"

#include "library_startup/programfixture.h"
#include "support/displaytest.h"

#include "viewerstartup.h"

#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ProgramFixture::Program;

namespace {

ComicDB libraryComic(quint64 id, const QString &path)
{
    ComicDB comic;
    comic.id = id;
    comic.path = path;
    comic.name = path.section(QLatin1Char('/'), -1);
    comic.info.numPages = 3;
    return comic;
}

// The comic record of a reading-state request, or none for another request.
ComicDB sentComic(const QByteArray &frame)
{
    QDataStream in(FakeLibraryServer::bodyOf(frame));
    Tessary::setUpLocalStream(in);
    quint8 type = 9;
    quint64 library = 0;
    ComicDB comic;
    in >> type >> library >> comic;
    return type == 1 ? comic : ComicDB();
}

} // namespace

class TestViewerStopWhileOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // This process shares the program's home: with the program's names
        // it writes where the program reads.
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
        // Checked today already: the program asks no server for its version.
        QDir().mkpath(Tessary::viewerDataFolderPath());
        QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat)
                .setValue(QStringLiteral("LAST_VERSION_CHECK"), QDate::currentDate());
    }

    void stopDuringAStartUpBox_data()
    {
        QTest::addColumn<QString>("opening"); // "file", "library" or "library comic missing"
        QTest::addColumn<QString>("boxTitle");

        QTest::newRow("comic not found") << "file" << "Not found";
        QTest::newRow("no library") << "library" << "Connection Error";
        QTest::newRow("library comic file missing") << "library comic missing" << "Not found";
    }

    void stopDuringAStartUpBox()
    {
        QFETCH(QString, opening);
        QFETCH(QString, boxTitle);

        QTemporaryDir comics;
        std::unique_ptr<FakeLibraryServer> library;
        if (opening == QLatin1String("library comic missing")) {
            library = std::make_unique<FakeLibraryServer>(QList<QByteArray> {
                    comicInfoReplyFrame(libraryComic(5, QStringLiteral("/Series/gone.cbz")), {}, -1) });
            QVERIFY(library->isListening());
        }
        const QStringList arguments = opening == QLatin1String("file")
                ? QStringList { comics.filePath(QStringLiteral("nothing-here.cbz")) }
                : QStringList { QStringLiteral("--comicId=5"), QStringLiteral("--libraryId=2"), comics.path() };

        Program viewer(QStringLiteral(TESSARY_VIEWER_PROGRAM), arguments);
        QVERIFY(viewer.process().waitForStarted(20000));
        const QStringList boxes = DisplayTest::findWindowsByTitle(boxTitle, 60000);
        QVERIFY2(!boxes.isEmpty(), qPrintable(viewer.console()));
        DisplayTest::saveScreenshot(QStringLiteral("box-%1").arg(QString::fromLatin1(QTest::currentDataTag())));

        viewer.process().terminate();
        QVERIFY2(viewer.finish(30000), qPrintable(viewer.console()));
        QCOMPARE(viewer.process().exitCode(), 0);
        const QString console = viewer.console();
        QVERIFY2(console.contains(QLatin1String("Stop requested by signal 15")), qPrintable(console));
        QVERIFY2(!console.contains(QLatin1String("Main window shown")), qPrintable(console));

        if (library) {
            // The stop closed the window as the user does: the reading state
            // of the comic the library named went back to it.
            QTRY_COMPARE_WITH_TIMEOUT(library->requests().size(), 2, 20000);
            QCOMPARE(sentComic(library->requests().at(1)).id, quint64(5));
        }
    }
};

QTEST_MAIN(TestViewerStopWhileOpening)
#include "tst_viewerstopwhileopening.moc"
