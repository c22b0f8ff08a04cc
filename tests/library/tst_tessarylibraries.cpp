/*
 * Checks a saved list of libraries from two sides: the object that holds it in memory, and the
 * bytes it leaves under the key LIBRARIES in an INI file. Test slots either build a list through
 * addLibrary or plant raw bytes with storeValue, then call load or save and look at the getters,
 * the stored bytes or the id file inside a library folder. The INI file and one temporary folder
 * are shared by the whole class, so init clears both before each test. The application names must
 * be set before the INI path is first asked for, which initTestCase does.
 */
#include "logcapture.h"

#include "library/librarylistformat.h"
#include "library/tessarylibraries.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// The location depends on the organization and application names, so a call made before
// initTestCase has set them would give another path.
QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/TessaryLibrary.ini");
}

// Plants arbitrary bytes where load looks for the list, which lets a test store values that save
// would not produce. The QSettings object is local, so its destructor writes the file before the
// function returns.
void storeValue(const QByteArray &value)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("LIBRARIES"), value);
}

// Reads through a fresh QSettings object and gives an empty array when the key is missing.
QByteArray storedValue()
{
    const QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("LIBRARIES")).toByteArray();
}

// The older form, written the way the stream wrote a name-ordered map of
// (id, path): count, then name, id, path.
QByteArray legacyValue(const QList<std::tuple<QString, qint32, QString>> &entries)
{
    // Entries are written in the order given, with no sorting and no merging of equal names. The
    // caller has to supply map order itself, and can also store the same name twice, which a real
    // map could not hold.
    QByteArray value;
    QDataStream out(&value, QIODevice::WriteOnly);
    // Pins the stream format, so the bytes do not follow the default of the Qt the test is built
    // with.
    out.setVersion(QDataStream::Qt_6_0);
    // The cast matters: size() is a wider type on 64-bit systems, and the count has to take
    // exactly four bytes.
    out << quint32(entries.size());
    for (const auto &[name, id, path] : entries)
        out << name << id << path;
    return value;
}

// A file that cannot be opened and an empty file both give an empty array. Tests that must tell
// them apart ask QFileInfo::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, replaces earlier content, and reports a short write as failure
// by comparing the number of bytes written with the size asked for.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

// Each slot builds its own TessaryLibraries objects, so what passes from one object to another
// goes through the INI file, the id files or an explicit copy. The temporary folder lives as long
// as the test object and is emptied between tests.
class TestTessaryLibraries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folders;

    // A library folder with its data folder, as a created library has.
    QString libraryFolder(const QString &name)
    {
        // The data folder is what lets addLibrary write an id file; a test that wants that write
        // to fail creates the folder by hand without it. Calling this twice with one name is
        // harmless, as mkpath accepts a path that exists.
        const QString path = m_folders.filePath(name);
        QDir().mkpath(path + QStringLiteral("/.tessarylibrary"));
        return path;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
        QVERIFY(m_folders.isValid());
    }

    // Removing the temporary folder's content takes the folder itself away too, so it is made
    // again. QFile::remove does not delete a directory, which is why saveReportsAnUnwritableFile
    // has to clear away the folder it puts at the settings path.
    void init()
    {
        QFile::remove(settingsFilePath());
        QDir(m_folders.path()).removeRecursively();
        QDir().mkpath(m_folders.path());
    }

    // Lookups that find no entry answer with a value instead of failing: -1 for an id, an empty
    // string for a path or name, a null UUID.
    void nothingStoredGivesAnEmptyList()
    {
        TessaryLibraries libraries;
        libraries.load();
        QVERIFY(libraries.getNames().isEmpty());
        QCOMPARE(libraries.getId(QStringLiteral("Comics")), -1);
        QVERIFY(libraries.getPath(QStringLiteral("Comics")).isEmpty());
        QVERIFY(libraries.getPath(1).isEmpty());
        QVERIFY(libraries.getName(1).isEmpty());
        QVERIFY(libraries.getUuid(QStringLiteral("Comics")).isNull());

        // A missing value leaves what is in memory alone.
        libraries.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("c")));
        libraries.load();
        QCOMPARE(libraries.getNames(), QStringList { QStringLiteral("Comics") });
    }

    // The first library gets id 1, so 0, -1 and 2 are the values just around the one id in use. An
    // id must be matched against the entries and not used as a position in the list.
    void unknownIdResolvesToNoPath()
    {
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("c")));
        QVERIFY(!libraries.getPath(1).isEmpty());
        QVERIFY(libraries.getPath(0).isEmpty());
        QVERIFY(libraries.getPath(-1).isEmpty());
        QVERIFY(libraries.getPath(2).isEmpty());
        QVERIFY(libraries.getName(2).isEmpty());
    }

    // Saves from one object and loads into another, so the names, ids, paths and UUIDs seen in the
    // second can come only from the stored value or the id files.
    void savedListLoadsIntoANewObject()
    {
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("c")));
        libraries.addLibrary(QStringLiteral("Manga"), libraryFolder(QStringLiteral("m")));
        QVERIFY(libraries.save());

        TessaryLibraries loaded;
        loaded.load();
        QCOMPARE(loaded.getNames(), QStringList({ QStringLiteral("Comics"), QStringLiteral("Manga") }));
        QCOMPARE(loaded.getId(QStringLiteral("Manga")), 2);
        QCOMPARE(loaded.getPath(2), m_folders.filePath(QStringLiteral("m")));
        QCOMPARE(loaded.getName(1), QStringLiteral("Comics"));
        QCOMPARE(loaded.getUuid(QStringLiteral("Comics")), libraries.getUuid(QStringLiteral("Comics")));
        QVERIFY(loaded.getUuid(QStringLiteral("Comics")) != loaded.getUuid(QStringLiteral("Manga")));
        QCOMPARE(loaded.sortedLibraries(), libraries.sortedLibraries());

        // A copy carries the list, not the object: it has no parent.
        QObject parent;
        // The source gets a parent first; without one, a copy that wrongly took over the parent
        // would look the same as a correct one.
        libraries.setParent(&parent);
        const TessaryLibraries copy(libraries);
        QVERIFY(copy.parent() == nullptr);
        QCOMPARE(copy.getNames(), libraries.getNames());
        TessaryLibraries assigned;
        assigned = copy;
        QCOMPARE(assigned.getUuid(QStringLiteral("Manga")), libraries.getUuid(QStringLiteral("Manga")));
        // The parent is declared after libraries and so is destroyed first. If the link were still
        // there, its destructor would delete a child that lives on the stack.
        libraries.setParent(nullptr);
    }

    // Fixes the byte layout of the current form, so a change that would make lists already on disk
    // unreadable fails here even if encode and decode still agree with each other.
    void storedBytesFollowTheFormat()
    {
        const QUuid uuid = QUuid::fromString(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
        QList<LibraryEntry> list { { QStringLiteral("Ab"), QStringLiteral("/c"), 3, uuid } };
        // Read in order: count 1; name of 4 bytes, 0041 0062 for "Ab"; path of 4 bytes, 002f 0063
        // for "/c"; id 3; the 16 bytes of the UUID. That is 4 + 8 + 8 + 4 + 16 = 40 bytes. String
        // lengths count bytes, not characters, and numbers are big-endian. The path comes before
        // the id here, while the older form has the id first.
        const QByteArray expected = QByteArray::fromHex("00000001"
                                                        "00000004" "00410062"
                                                        "00000004" "002f0063"
                                                        "00000003"
                                                        "00112233445566778899aabbccddeeff");
        QCOMPARE(LibraryListFormat::encode(list), expected);
        QCOMPARE(LibraryListFormat::decode(expected), list);

        // The same bytes now go through the settings file: loading and saving an unchanged list
        // must give back the identical value.
        storeValue(expected);
        TessaryLibraries libraries;
        libraries.load();
        QCOMPARE(libraries.getUuid(QStringLiteral("Ab")), uuid);
        QVERIFY(libraries.save());
        // One value at the top level of the file, no group around it.
        QCOMPARE(storedValue(), expected);
        QCOMPARE(QSettings(settingsFilePath(), QSettings::IniFormat).childGroups(), QStringList());
        // Trailing bytes after the last entry are ignored.
        QCOMPARE(LibraryListFormat::decode(expected + QByteArray("xyz")), list);
    }

    // The expected id is one more than the highest id in the list, with 0 as the lowest starting
    // point. Ids 1 and 4 give 5, so the gap at 2 and 3 is not filled; 9 and 2 give 10, so the
    // order of entries does not matter; -5 and 0 give 1.
    void newIds_data()
    {
        QTest::addColumn<QList<qint32>>("ids");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("empty list") << QList<qint32> {} << 1;
        QTest::newRow("1 and 4") << QList<qint32> { 1, 4 } << 5;
        QTest::newRow("highest first") << QList<qint32> { 9, 2 } << 10;
        QTest::newRow("ids below 1 do not lower the start") << QList<qint32> { -5, 0 } << 1;
    }
    void newIds()
    {
        QFETCH(QList<qint32>, ids);
        QFETCH(qint32, expected);
        QList<LibraryEntry> list;
        for (qint32 id : ids)
            list.append({ QStringLiteral("L%1").arg(id), QStringLiteral("/nowhere/%1").arg(id), id, QUuid::createUuid() });
        // The list is planted as bytes because addLibrary picks ids itself and offers no way to
        // ask for 9 or -5.
        storeValue(LibraryListFormat::encode(list));

        TessaryLibraries libraries;
        libraries.load();
        // Entries with ids below 1 are loaded like others; they are neither dropped nor
        // renumbered.
        QCOMPARE(libraries.getNames().size(), ids.size());
        libraries.addLibrary(QStringLiteral("New"), libraryFolder(QStringLiteral("new")));
        QCOMPARE(libraries.getId(QStringLiteral("New")), expected);
        QCOMPARE(libraries.getNames().last(), QStringLiteral("New"));
    }

    void removingTheHighestIdFreesIt()
    {
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("A"), libraryFolder(QStringLiteral("a")));
        libraries.addLibrary(QStringLiteral("B"), libraryFolder(QStringLiteral("b")));
        // The next id comes from the entries still present, not from a counter that remembers.
        // With B gone the highest id is 1, so C receives 2, the id B had.
        libraries.remove(QStringLiteral("B"));
        libraries.addLibrary(QStringLiteral("C"), libraryFolder(QStringLiteral("c")));
        QCOMPARE(libraries.getId(QStringLiteral("C")), 2);
    }

    // The first line of the id file decides. It may carry braces and may be followed by more
    // lines, but a UUID on a later line does not count, and a null UUID is treated like no UUID at
    // all.
    void idFileOnAdd_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept");
        QTest::newRow("valid") << QByteArray("6f1c7d2e-0b7a-4f43-9a55-21b0c3d4e5f6") << true;
        QTest::newRow("valid with a line break and more") << QByteArray("6f1c7d2e-0b7a-4f43-9a55-21b0c3d4e5f6\nother\n") << true;
        QTest::newRow("braces") << QByteArray("{6f1c7d2e-0b7a-4f43-9a55-21b0c3d4e5f6}") << true;
        QTest::newRow("no uuid") << QByteArray("not a uuid") << false;
        QTest::newRow("uuid on the second line") << QByteArray("\n6f1c7d2e-0b7a-4f43-9a55-21b0c3d4e5f6") << false;
        QTest::newRow("null uuid") << QByteArray("00000000-0000-0000-0000-000000000000") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void idFileOnAdd()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        const QString folder = libraryFolder(QStringLiteral("lib"));
        const QString idFile = TessaryLibraries::libraryIdFilePath(folder);
        // The id file has to be there before addLibrary runs, because that call decides whether to
        // take over its UUID or to write a new one.
        QVERIFY(writeFile(idFile, content));

        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Lib"), folder);
        const QUuid uuid = libraries.getUuid(QStringLiteral("Lib"));
        QVERIFY(!uuid.isNull());
        if (kept) {
            QCOMPARE(uuid, QUuid::fromString(QStringLiteral("6f1c7d2e-0b7a-4f43-9a55-21b0c3d4e5f6")));
            // An accepted file stays as it was byte for byte: braces and further lines are not
            // tidied into the form a new file would have.
            QCOMPARE(readFile(idFile), content);
        } else {
            // Replaced: 36 characters without braces and without a line break.
            QCOMPARE(readFile(idFile), uuid.toString(QUuid::WithoutBraces).toLatin1());
            QCOMPARE(readFile(idFile).size(), 36);
        }
    }

    // The UUID belongs to the folder, not to the name or the object. A second list that adds the
    // same folder under another name finds the id file written by the first and ends up with the
    // same UUID.
    void missingIdFileGetsOneAndReaddingKeepsTheUuid()
    {
        const QString folder = libraryFolder(QStringLiteral("lib"));
        TessaryLibraries first;
        first.addLibrary(QStringLiteral("Lib"), folder);
        const QUuid uuid = first.getUuid(QStringLiteral("Lib"));
        QCOMPARE(readFile(TessaryLibraries::libraryIdFilePath(folder)), uuid.toString(QUuid::WithoutBraces).toLatin1());

        TessaryLibraries second;
        second.addLibrary(QStringLiteral("Lib again"), folder);
        QCOMPARE(second.getUuid(QStringLiteral("Lib again")), uuid);
    }

    void unwritableIdFileStillGivesAUuid()
    {
        // No data folder: the id file cannot be written, nothing is created.
        const QString folder = m_folders.filePath(QStringLiteral("bare"));
        // Creates the library folder alone. The missing data folder must not be created by
        // addLibrary, and the entry still has to get a UUID in memory.
        QDir().mkpath(folder);
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Bare"), folder);
        QVERIFY(!libraries.getUuid(QStringLiteral("Bare")).isNull());
        QVERIFY(!QFileInfo::exists(TessaryLibraries::libraryIdFilePath(folder)));

        // An empty path names no folder: nothing lands under the working directory.
        const QString cwdIdFile = QDir::current().filePath(QStringLiteral(".tessarylibrary/id"));
        // The state is recorded beforehand because the working directory could hold such a file
        // already; the test asks that addLibrary changes nothing there, not that the file is
        // absent.
        const bool existedBefore = QFileInfo::exists(cwdIdFile);
        libraries.addLibrary(QStringLiteral("Nowhere"), QString());
        QVERIFY(!libraries.getUuid(QStringLiteral("Nowhere")).isNull());
        QCOMPARE(QFileInfo::exists(cwdIdFile), existedBefore);
    }

    // An empty library path must give an empty result. Simply appending the fixed part would give
    // a path at the root of the file system.
    void idFilePath()
    {
        QCOMPARE(TessaryLibraries::libraryIdFilePath(QStringLiteral("/comics/lib")), QStringLiteral("/comics/lib/.tessarylibrary/id"));
        QVERIFY(TessaryLibraries::libraryIdFilePath(QString()).isEmpty());
    }

    // Loading the older form has to keep names, ids and paths, give each entry a UUID, write the
    // id files where that is possible, and store the list in the current form. The ids 4, 9 and 2
    // are neither in order nor without gaps, so renumbering would show.
    void olderFormIsMigrated()
    {
        const QString comics = libraryFolder(QStringLiteral("comics"));
        const QString manga = libraryFolder(QStringLiteral("manga"));
        const QString gone = m_folders.filePath(QStringLiteral("gone")); // no folder: its id file cannot be written
        // Map order: plain UTF-16 comparison, upper case first.
        storeValue(legacyValue({ { QStringLiteral("Comics"), 4, comics },
                                 { QStringLiteral("Zines"), 9, gone },
                                 { QStringLiteral("manga"), 2, manga } }));

        TessaryLibraries libraries;
        libraries.load();
        QCOMPARE(libraries.getNames(), QStringList({ QStringLiteral("Comics"), QStringLiteral("Zines"), QStringLiteral("manga") }));
        QCOMPARE(libraries.getId(QStringLiteral("Comics")), 4);
        QCOMPARE(libraries.getId(QStringLiteral("manga")), 2);
        QCOMPARE(libraries.getPath(2), manga);
        QCOMPARE(libraries.getPath(9), gone);
        for (const QString &name : libraries.getNames())
            QVERIFY(!libraries.getUuid(name).isNull());
        QCOMPARE(readFile(TessaryLibraries::libraryIdFilePath(comics)),
                 libraries.getUuid(QStringLiteral("Comics")).toString(QUuid::WithoutBraces).toLatin1());
        QCOMPARE(readFile(TessaryLibraries::libraryIdFilePath(manga)),
                 libraries.getUuid(QStringLiteral("manga")).toString(QUuid::WithoutBraces).toLatin1());

        // The file now holds the current form: a new object sees the same UUIDs.
        QVERIFY(LibraryListFormat::decodeLegacy(storedValue()).isEmpty());
        TessaryLibraries again;
        again.load();
        // The folder of "Zines" does not exist, so its UUID is in no id file. It can be equal in
        // both objects only if the first load stored the migrated list.
        QCOMPARE(again.sortedLibraries(), libraries.sortedLibraries());
    }

    // Follows what reading into a map does: a second value for a name replaces the first. A list
    // filled through addLibrary differs, as it keeps both entries.
    void olderFormRepeatedNameKeepsTheLastValue()
    {
        storeValue(legacyValue({ { QStringLiteral("A"), 1, QStringLiteral("/first") }, { QStringLiteral("A"), 2, QStringLiteral("/second") } }));
        TessaryLibraries libraries;
        libraries.load();
        QCOMPARE(libraries.getNames(), QStringList { QStringLiteral("A") });
        QCOMPARE(libraries.getPath(QStringLiteral("A")), QStringLiteral("/second"));
    }

    void currentFormThatReadsAsAShortOldOneIsNotMigrated()
    {
        // An empty path makes the current form's first bytes read as an old
        // entry with id 0 and a two-byte path: the rest of the value must stop
        // that from passing for the older form.
        const QUuid uuid = QUuid::createUuid();
        // Read as the older form, the name "Lib" fits, the path length 00000000 becomes id 0, the
        // id 00000002 becomes a path length, and the first two UUID bytes become that path.
        // Fourteen bytes are then left over, which shows it is not the older form. The path is an
        // empty string and not a null one, because QDataStream writes a null string with length
        // ffffffff.
        storeValue(LibraryListFormat::encode({ { QStringLiteral("Lib"), QStringLiteral(""), 2, uuid } }));
        TessaryLibraries libraries;
        libraries.load();
        QCOMPARE(libraries.getId(QStringLiteral("Lib")), 2);
        QCOMPARE(libraries.getUuid(QStringLiteral("Lib")), uuid);
        QVERIFY(libraries.getPath(2).isEmpty());
    }

    // Each row breaks a valid two-entry value, or a short made-up one, in one place. Rows that put
    // a new count in front use mid(4) to drop the four bytes of the old one.
    void damagedValueGivesAnEmptyList_data()
    {
        const QByteArray good = LibraryListFormat::encode({ { QStringLiteral("One"), QStringLiteral("/one"), 1, QUuid::createUuid() },
                                                            { QStringLiteral("Two"), QStringLiteral("/two/path"), 2, QUuid::createUuid() } });
        // Where the second entry's path begins: count, first entry, second name.
        const int secondPath = 4 + (4 + 6 + 4 + 8 + 4 + 16) + (4 + 6);
        // secondPath is 4 + 42 + 10 = 56. The first row keeps 62 bytes: the path's length field
        // and one character of "/two/path", whose length field promises 18 bytes.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("second path cut short") << good.left(secondPath + 6);
        // The UUID is the last field, so 13 of its 16 bytes remain.
        QTest::newRow("uuid cut short") << good.left(good.size() - 3);
        QTest::newRow("negative count") << QByteArray::fromHex("ffffffff") + good.mid(4);
        // Both entries are intact, but the count promises a third, whose name cannot be read.
        QTest::newRow("count too high") << QByteArray::fromHex("00000003") + good.mid(4);
        // The marker fffffffe announces a 64-bit count, here the largest signed one. Such a count
        // has to be refused by what the data can hold, since memory for that many entries cannot
        // be had.
        QTest::newRow("huge count") << QByteArray::fromHex("fffffffe7fffffffffffffff") + good.mid(4);
        // All three announced bytes are present, so the value is not cut short; it fails because
        // UTF-16 text needs an even number of bytes.
        QTest::newRow("odd string length") << QByteArray::fromHex("0000000100000003414243");
        QTest::newRow("not a stream") << QByteArray("x");
    }
    // A damaged value differs from a missing one: the library added beforehand is dropped from
    // memory, while nothingStoredGivesAnEmptyList shows that a missing value leaves the list
    // alone.
    void damagedValueGivesAnEmptyList()
    {
        QFETCH(QByteArray, value);
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("In memory"), libraryFolder(QStringLiteral("mem")));
        storeValue(value);
        libraries.load();
        QVERIFY(libraries.getNames().isEmpty());
    }

    // A value that did not read is kept, in a copy of the whole settings
    // file beside it, before a new list is written over it; the log says where.
    void damagedValueIsKeptBeforeItIsWrittenOver()
    {
        // Has to exist before load and save, so that their messages are caught.
        const LogCapture capture;
        // The count says 3, but the three bytes after it are too few even for the length of the
        // first name.
        const QByteArray damaged = QByteArray::fromHex("00000003") + QByteArray("cut");
        storeValue(damaged);
        {
            // A setting in another group shows later that the copy holds the whole file and not
            // just the damaged value. The inner scope ends the QSettings object, which writes the
            // setting out before load runs.
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("libraryConfig/OTHER_SETTING"), 7);
        }
        TessaryLibraries libraries;
        libraries.load();
        // load only marks the list as damaged; the marking is what makes the following save take a
        // copy first.
        QVERIFY(libraries.loadedDamagedList());
        libraries.addLibrary(QStringLiteral("New"), libraryFolder(QStringLiteral("new")));
        QVERIFY(libraries.save());
        const QStringList lines = capture.lines();

        // Describes the last save: it is filled when that save made a copy and is empty again
        // after a save that needed none.
        const QString copy = libraries.damagedListCopyPath();
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(settingsFilePath()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("/TessaryLibrary\\.damaged-\\d{8}-\\d{6}\\.ini$")).match(copy).hasMatch(),
                 qPrintable(copy));
        const QSettings kept(copy, QSettings::IniFormat);
        QCOMPARE(kept.value(QStringLiteral("LIBRARIES")).toByteArray(), damaged);
        QCOMPARE(kept.value(QStringLiteral("libraryConfig/OTHER_SETTING")).toInt(), 7);
        // Exactly one warning may name the copy; a second would mean the same event is reported
        // twice.
        QVERIFY2(lines.filter(QStringLiteral("WARN")).filter(copy).size() == 1, qPrintable(lines.join(u'\n')));

        TessaryLibraries reread;
        reread.load();
        QVERIFY(!reread.loadedDamagedList());
        QCOMPARE(reread.getNames(), QStringList { QStringLiteral("New") });
        // The list reads again: the next save keeps no copy.
        QVERIFY(libraries.save());
        QVERIFY(libraries.damagedListCopyPath().isEmpty());

        // A copy that cannot be made leaves the damaged value where it is.
        storeValue(damaged);
        // Loading again restores the damaged state, which the successful saves had ended.
        libraries.load();
        const QString folder = QFileInfo(settingsFilePath()).absolutePath();
        const QFile::Permissions permissions = QFile::permissions(folder);
        // Root is not held back by permission bits, so under root the folder would stay writable
        // and the case could not be produced.
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            const bool saved = libraries.save();
            // The permissions are put back before any check, because a failing QVERIFY leaves the
            // function at once and the read-only folder would then disturb the cleanup for later
            // tests.
            QFile::setPermissions(folder, permissions);
            QVERIFY(!saved);
            QCOMPARE(storedValue(), damaged);
        }
    }

    // A small list may also arrive with the 64-bit count: marker fffffffe, then 1 in eight bytes,
    // in place of the four-byte 00000001. Both spellings must decode to the same entries.
    void extendedCountIsRead()
    {
        const QByteArray good = LibraryListFormat::encode({ { QStringLiteral("One"), QStringLiteral("/one"), 1, QUuid::createUuid() } });
        const QByteArray extended = QByteArray::fromHex("fffffffe0000000000000001") + good.mid(4);
        QCOMPARE(LibraryListFormat::decode(extended), LibraryListFormat::decode(good));
    }

    // Renaming changes the name in place: id, path, UUID and the position in the list stay.
    // Renaming or removing a name that is not in the list changes nothing.
    void renameAndRemove()
    {
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("c")));
        libraries.addLibrary(QStringLiteral("Manga"), libraryFolder(QStringLiteral("m")));
        const QUuid uuid = libraries.getUuid(QStringLiteral("Comics"));

        libraries.rename(QStringLiteral("Comics"), QStringLiteral("Western"));
        QVERIFY(!libraries.contains(QStringLiteral("Comics")));
        QCOMPARE(libraries.getId(QStringLiteral("Western")), 1);
        QCOMPARE(libraries.getPath(QStringLiteral("Western")), m_folders.filePath(QStringLiteral("c")));
        QCOMPARE(libraries.getUuid(QStringLiteral("Western")), uuid);
        QCOMPARE(libraries.getNames(), QStringList({ QStringLiteral("Western"), QStringLiteral("Manga") }));

        // Names differing in case are other names.
        libraries.rename(QStringLiteral("manga"), QStringLiteral("X"));
        libraries.remove(QStringLiteral("western"));
        QVERIFY(!libraries.contains(QStringLiteral("manga")));
        QCOMPARE(libraries.getId(QStringLiteral("western")), -1);
        QCOMPARE(libraries.getNames(), QStringList({ QStringLiteral("Western"), QStringLiteral("Manga") }));

        libraries.remove(QStringLiteral("Western"));
        QCOMPARE(libraries.getNames(), QStringList { QStringLiteral("Manga") });
    }

    void firstMatchWins()
    {
        // The list does not refuse repeated names; lookups take the first.
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Same"), libraryFolder(QStringLiteral("a")));
        libraries.addLibrary(QStringLiteral("Same"), libraryFolder(QStringLiteral("b")));
        QCOMPARE(libraries.getId(QStringLiteral("Same")), 1);
        // Removes one entry, not every entry with that name. The second "Same", with id 2, was
        // hidden behind the first and is now the one found.
        libraries.remove(QStringLiteral("Same"));
        QCOMPARE(libraries.getId(QStringLiteral("Same")), 2);
    }

    // The order ignores case and compares digits as numbers, so 2 comes before 10. Plain character
    // comparison would give "Comics 10", "Zebra", "alpha", "comics 2". sortedLibraries returns the
    // sorted entries without reordering the list itself.
    void sortedByNaturalName()
    {
        TessaryLibraries libraries;
        for (const QString &name : { QStringLiteral("Comics 10"), QStringLiteral("comics 2"), QStringLiteral("Zebra"), QStringLiteral("alpha") })
            libraries.addLibrary(name, libraryFolder(name));
        QStringList sorted;
        for (const LibraryEntry &library : libraries.sortedLibraries())
            sorted.append(library.name);
        QCOMPARE(sorted, QStringList({ QStringLiteral("alpha"), QStringLiteral("comics 2"), QStringLiteral("Comics 10"), QStringLiteral("Zebra") }));
        // The list itself keeps the order of addition.
        QCOMPARE(libraries.getNames().first(), QStringLiteral("Comics 10"));
    }

    void saveReportsAnUnwritableFile()
    {
        // A folder where the settings file should be: root ignores permission
        // bits, a folder it cannot write over.
        QVERIFY(QDir().mkpath(settingsFilePath()));
        TessaryLibraries libraries;
        libraries.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("c")));
        // The result is kept and checked after the folder is removed, since a failed check would
        // return early and leave the folder in the way of the tests that follow.
        const bool saved = libraries.save();
        QDir(settingsFilePath()).removeRecursively();
        QVERIFY(!saved);
    }

    // Calls by name work only for methods known to the meta-object system; invokeMethod returns
    // false if the name or the argument types do not match, so dropping that from a method's
    // declaration fails here.
    void usableThroughTheMetaObject()
    {
        TessaryLibraries libraries;
        QVERIFY(QMetaObject::invokeMethod(&libraries, "addLibrary", Q_ARG(QString, QStringLiteral("Comics")),
                                          Q_ARG(QString, libraryFolder(QStringLiteral("c")))));
        bool saved = false;
        QVERIFY(QMetaObject::invokeMethod(&libraries, "save", Q_RETURN_ARG(bool, saved)));
        QVERIFY(saved);
        TessaryLibraries loaded;
        QVERIFY(QMetaObject::invokeMethod(&loaded, "load"));
        QCOMPARE(loaded.getId(QStringLiteral("Comics")), 1);

        // Storing the object in a QVariant and taking it out again relies on its copy constructor,
        // and the list has to survive both steps.
        const QVariant asValue = QVariant::fromValue(loaded);
        QCOMPARE(asValue.value<TessaryLibraries>().getNames(), QStringList { QStringLiteral("Comics") });
    }
};

// The tests need no windows, so a main function without a GUI application is enough.
QTEST_GUILESS_MAIN(TestTessaryLibraries)
#include "tst_tessarylibraries.moc"
