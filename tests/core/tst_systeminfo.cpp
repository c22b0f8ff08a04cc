/*
 * Checks functions that build text for the rest of the program: colour words, the shared data
 * folder, the system information report and the paths inside a library. The tests compare strings
 * and create no files. The organization name is state of the whole process: sharedDataFolder()
 * changes it and doesn't put it back, so systemInfoLines(), which runs later, takes its expected
 * plugin folder from the same function instead of a fixed path.
 */
#include "comic/compressedarchive.h"
#include "util/labelcolors.h"
#include "util/librarypaths.h"
#include "util/systeminfo.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    // Row 13 lies just past the row for 12 and expects an empty word, as 0 does: a number without
    // a word gives empty text.
    void labelColorWords_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("word");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("red") << 1 << "red";
        QTest::newRow("white") << 10 << "white";
        QTest::newRow("dark") << 12 << "dark";
        QTest::newRow("13") << 13 << "";
    }
    void labelColorWords()
    {
        QFETCH(int, value);
        QFETCH(QString, word);
        QCOMPARE(labelColorName(static_cast<Tessary::LabelColors>(value)), word);
    }

    void sharedDataFolder()
    {
        // This location doesn't depend on the organization name, so it can be read once, before
        // the name changes.
        const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // A name of blanks counts as no name: the result is the generic folder itself, with no
        // slash added.
        QCoreApplication::setOrganizationName(QStringLiteral("  "));
        QCOMPARE(sharedDataFolderPath(), generic);
        // Blanks around the name are dropped, otherwise they would end up in the folder's name.
        QCoreApplication::setOrganizationName(QStringLiteral(" Tessary "));
        QCOMPARE(sharedDataFolderPath(), generic + QStringLiteral("/Tessary"));
        QCOMPARE(userImagePluginFolderPath(), generic + QStringLiteral("/Tessary/plugins/imageformats"));
    }

    void systemInfoLines()
    {
        const QString text = systemInfoText(CompressedArchive::backendVersion());
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // The report has 14 lines, each ended by a line break, so the split gives pieces 0 to 13
        // and an empty piece 14. The fixed indexes below depend on the order: a line added to the
        // report shifts all those after it. Piece 8 is the blank line between the two sections.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("SYSTEM INFORMATION"));
        QCOMPARE(lines.at(1), QStringLiteral("Qt version: %1").arg(QString::fromLatin1(qVersion())));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("build CPU architecture: ")));
        QCOMPARE(lines.at(8), QString());
        QCOMPARE(lines.at(9), QStringLiteral("APP INFORMATION"));
        QVERIFY(lines.at(10).contains(QStringLiteral("png")));
        QCOMPARE(lines.at(11), QStringLiteral("User image plugin folder: %1").arg(userImagePluginFolderPath()));
        QVERIFY(lines.at(12).startsWith(QStringLiteral("Compression backend: libarchive ")));
        QVERIFY(lines.at(12).contains(QStringLiteral(", libunarr (API ")));
        QVERIFY(lines.at(13).startsWith(QStringLiteral("PDF support: Qt PDF")));
        QCOMPARE(lines.size(), 15); // the last line break leaves an empty piece
    }

    // Two kinds of starting folder are in play. Functions given "/comics" take the library folder
    // and add ".tessarylibrary" themselves, while those given "/d" take the data folder and add
    // nothing before "covers" or "library.tdb".
    void libraryPaths()
    {
        QCOMPARE(libraryDataFolderPath(QStringLiteral("/comics")), QStringLiteral("/comics/.tessarylibrary"));
        QCOMPARE(libraryDataFolderPath(QStringLiteral("/comics/")), QStringLiteral("/comics/.tessarylibrary"));
        QCOMPARE(libraryDbFilePath(QStringLiteral("/comics")), QStringLiteral("/comics/.tessarylibrary/library.tdb"));
        QCOMPARE(libraryCoversFolderPath(QStringLiteral("/comics")), QStringLiteral("/comics/.tessarylibrary/covers"));
        QCOMPARE(comicCoverPath(QStringLiteral("/comics"), QStringLiteral("ab12")),
                 QStringLiteral("/comics/.tessarylibrary/covers/ab12.jpg"));
        QCOMPARE(coverPathForComicHash(QStringLiteral("/d"), QStringLiteral("ab12")), QStringLiteral("/d/covers/ab12.jpg"));
        QCOMPARE(placeholderCoverPath(QStringLiteral("/d"), QStringLiteral("k1")),
                 QStringLiteral("/d/covers/placeholders/k1.jpg"));
        QCOMPARE(placeholderCoversFolderPath(QStringLiteral("/d")), QStringLiteral("/d/covers/placeholders"));
        QCOMPARE(coversFolderPath(QStringLiteral("/d")), QStringLiteral("/d/covers"));
        QCOMPARE(folderCoverPath(QStringLiteral("/d"), 42), QStringLiteral("/d/covers/folders/42.jpg"));
        QCOMPARE(dataFolderDbFilePath(QStringLiteral("/d")), QStringLiteral("/d/library.tdb"));
        // The same comic's cover, whichever folder the path starts from.
        QCOMPARE(comicCoverPath(QStringLiteral("/comics"), QStringLiteral("ab12")),
                 coverPathForComicHash(libraryDataFolderPath(QStringLiteral("/comics")), QStringLiteral("ab12")));
        // The way back from data folder to library folder. The last part is removed only if it is
        // ".tessarylibrary", with or without a slash after it; "/comics/other" comes back
        // unchanged.
        QCOMPARE(libraryFolderOfDataFolder(QStringLiteral("/comics/.tessarylibrary")), QStringLiteral("/comics"));
        QCOMPARE(libraryFolderOfDataFolder(QStringLiteral("/comics/.tessarylibrary/")), QStringLiteral("/comics"));
        QCOMPARE(libraryFolderOfDataFolder(QStringLiteral("/comics/other")), QStringLiteral("/comics/other"));
    }
};

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
