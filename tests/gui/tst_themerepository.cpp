/*
 * Runs the theme repository against real files in a temporary folder and checks both what it
 * answers and what it leaves on disk. Before each test function or data row, init() sets a user
 * folder path of its own, and repository() builds a new ThemeRepository on it, so one test does
 * not meet the user themes of another. Built-in and user themes are listed only after their load
 * call, while a save or an import adds its theme to the list by itself. The last two tests check
 * the free functions that decide what counts as a colour string and as an acceptable theme id.
 */
#include "gui/themes/themeid.h"
#include "gui/themes/themerepository.h"
#include "themetestsupport.h"

#include <QJsonArray>
#include <QtTest>

using namespace ThemeTestSupport;

class TestThemeRepository : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtinThemesInOrder();
    void builtinIdComesFromTheFileName();
    void userThemeWithoutIdTakesItsFileName();
    void unreadableFilesAreSkipped();
    void missingUserFolderGivesNoThemes();
    void saveRoundTrip();
    void saveGivesNonUserIdsANewId_data();
    void saveGivesNonUserIdsANewId();
    void saveOverwritesItsOwnFile();
    void safeUserNamesAreKept();
    void userFileIdOutsideTheTwoFormsIsReplaced();
    void importTwiceMakesTwoThemes();
    void importRefusals_data();
    void importRefusals();
    void importFillsTargetApp();
    void isColorString_data();
    void isColorString();
    void acceptedIds_data();
    void acceptedIds();

private:
    // Reads m_userDir at the moment of the call, so it has to be called after init(). The last
    // argument is the application name that a save or an import writes as targetApp where a theme
    // has none, and that an import compares with the one a theme names.
    ThemeRepository repository() const { return ThemeRepository(":/themes", m_userDir, "TessaryLibrary"); }

    // Lives as long as the test object, so files put straight into it are shared by the whole run
    // and need names that no other test uses.
    QTemporaryDir m_dir;
    // Only a path: init() does not create the folder. Tests that expect the folder to be absent
    // afterwards depend on that.
    QString m_userDir;
};

void TestThemeRepository::initTestCase()
{
    useLibraryApplicationNames();
    // When initTestCase() fails, QtTest runs none of the test functions, so the others need not
    // check the folder again.
    QVERIFY(m_dir.isValid());
}

void TestThemeRepository::init()
{
    // The row "empty" of saveGivesNonUserIdsANewId gets
    // ".../saveGivesNonUserIdsANewId/empty/themes/user". A test without data has an empty tag,
    // which leaves two slashes in a row, and the file system reads them as one.
    m_userDir = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "/"
                               + QString::fromLatin1(QTest::currentDataTag()) + "/themes/user");
}

void TestThemeRepository::builtinThemesInOrder()
{
    // No id is given, so the entry takes "user/mine" from the file name; it is looked for at the
    // end of the list below.
    QVERIFY(writeFile(m_userDir + "/mine.json", R"({"meta": {"displayName": "Mine", "variant": "light"}})"));
    ThemeRepository repo = repository();
    repo.loadBuiltinThemes();
    repo.loadUserThemes();

    // The order is neither alphabetical nor grouped by variant: three plain names, then the
    // numbered dark ones, then the numbered light ones. The indexes used further down count along
    // this list.
    const QStringList expected = { "builtin/classic", "builtin/light",  "builtin/dark",   "builtin/dark1",
                                   "builtin/dark2",   "builtin/dark3",  "builtin/dark4",  "builtin/light1",
                                   "builtin/light2",  "builtin/light3", "builtin/light4", "builtin/light5" };
    QStringList ids;
    for (const ThemeEntry &entry : repo.builtinThemes())
        ids << entry.id;
    QCOMPARE(ids, expected);
    QCOMPARE(builtinThemeNames().size(), expected.size());

    const QList<ThemeListItem> items = repo.availableThemes();
    // Twelve built-in themes and one user theme. User themes follow the built-in ones, so
    // "user/mine" sits at index 12.
    QCOMPARE(items.size(), 13);
    QCOMPARE(items.at(0).displayName, QStringLiteral("Default Classic"));
    QCOMPARE(items.at(0).variant, ThemeVariant::Dark);
    QCOMPARE(items.at(1).variant, ThemeVariant::Light);
    QCOMPARE(items.at(3).displayName, QStringLiteral("Monodark"));
    QCOMPARE(items.at(11).displayName, QStringLiteral("Lotus"));
    QVERIFY(items.at(11).builtin);
    QCOMPARE(items.at(12).id, QStringLiteral("user/mine"));
    QVERIFY(!items.at(12).builtin);
    // Index 2 is "builtin/dark": the part after the slash in the id is the part after "builtin_"
    // in the file name.
    QCOMPARE(repo.builtinThemes().at(2).path, QStringLiteral(":/themes/builtin_dark.json"));
    QCOMPARE(repo.builtinThemes().at(4).meta.version, QStringLiteral("10.1.0"));

    QVERIFY(repo.contains("builtin/dark"));
    // Ids are compared with their case, so a capital letter makes a different, unknown id.
    QVERIFY(!repo.contains("builtin/Dark"));
    QVERIFY(!repo.contains("builtin/nothing"));
}

void TestThemeRepository::builtinIdComesFromTheFileName()
{
    // A folder of its own stands in for the resource folder, which makes it possible to give the
    // repository built-in files with odd contents.
    const QString builtinDir = m_dir.filePath("builtins");
    // The id inside the file disagrees with the file name on purpose; the checks below expect the
    // file name to win.
    QVERIFY(writeFile(builtinDir + "/builtin_dark.json", R"({"meta": {"id": "something/else", "variant": "dark"}})"));
    QVERIFY(writeFile(builtinDir + "/builtin_classic.json", R"({"meta": {"variant": "Light"}})"));
    QVERIFY(writeFile(builtinDir + "/builtin_empty.json", "{}"));
    QVERIFY(writeFile(builtinDir + "/other.json", R"({"meta": {}})"));
    ThemeRepository repo(builtinDir, m_userDir, "TessaryLibrary");
    repo.loadBuiltinThemes();

    // Two of the four files are listed: builtin_empty.json holds an empty object, and other.json
    // does not have the "builtin_" prefix.
    QCOMPARE(repo.builtinThemes().size(), 2);
    QCOMPARE(repo.builtinThemes().at(0).id, QStringLiteral("builtin/classic"));
    QCOMPARE(repo.builtinThemes().at(0).meta.variant, ThemeVariant::Dark); // only "light" reads as light
    QCOMPARE(repo.builtinThemes().at(1).id, QStringLiteral("builtin/dark"));
    QCOMPARE(repo.builtinThemes().at(1).meta.id, QStringLiteral("builtin/dark"));
    // The JSON handed out carries the corrected id as well, although the file still says
    // "something/else". A caller that saves or edits this JSON therefore works with the id under
    // which the theme is listed.
    const QJsonObject json = repo.themeJson("builtin/dark");
    QCOMPARE(json.value("meta").toObject().value("id").toString(), QStringLiteral("builtin/dark"));
    // An id that is not listed gives an empty object, which is how a caller recognises a theme
    // that cannot be had.
    QCOMPARE(repo.themeJson("builtin/empty"), QJsonObject());
}

void TestThemeRepository::userThemeWithoutIdTakesItsFileName()
{
    const QByteArray stored = R"({"meta": {"displayName": "Mine", "variant": "light"}, "comicFlow": {"textColor": "#abc"}})";
    QVERIFY(writeFile(m_userDir + "/mine.json", stored));
    ThemeRepository repo = repository();
    repo.loadUserThemes();
    QCOMPARE(repo.userThemes().size(), 1);
    QCOMPARE(repo.userThemes().first().id, QStringLiteral("user/mine"));
    QCOMPARE(repo.userThemes().first().meta.id, QStringLiteral("user/mine"));
    QCOMPARE(repo.userThemes().first().meta.variant, ThemeVariant::Light);
    // The id is filled in for the list entry only: the JSON comes back as it is stored, without an
    // id and with "#abc" still in lower case. Colours are rewritten on save, not on load.
    QCOMPARE(repo.themeJson("user/mine"), QJsonDocument::fromJson(stored).object());
}

void TestThemeRepository::unreadableFilesAreSkipped()
{
    QVERIFY(writeFile(m_userDir + "/broken.json", "{ not json"));
    QVERIFY(writeFile(m_userDir + "/array.json", "[1, 2]"));
    // Valid JSON, but an object without members is treated like a file that could not be read.
    QVERIFY(writeFile(m_userDir + "/empty.json", "{}"));
    // The content would pass as a theme, so it is the file ending alone that keeps it out.
    QVERIFY(writeFile(m_userDir + "/notes.txt", R"({"meta": {}})"));
    // A folder may carry the ending too; it must not be taken for a theme file.
    QVERIFY(QDir().mkpath(m_userDir + "/folder.json"));
    QVERIFY(writeFile(m_userDir + "/good.json", R"({"meta": {"displayName": "Good"}})"));
    ThemeRepository repo = repository();
    repo.loadUserThemes();
    QCOMPARE(repo.userThemes().size(), 1);
    QCOMPARE(repo.userThemes().first().id, QStringLiteral("user/good"));
    // A skipped file cannot be reached through the id its name would have given either.
    QCOMPARE(repo.themeJson("user/broken"), QJsonObject());
}

void TestThemeRepository::missingUserFolderGivesNoThemes()
{
    ThemeRepository repo = repository();
    repo.loadUserThemes();
    QVERIFY(repo.userThemes().isEmpty());
    // Loading only reads: it must not create the folder it looks in.
    QVERIFY(!QFileInfo::exists(m_userDir));
}

// Saved files hold upper-case colours, sorted keys and a four-space indent.
void TestThemeRepository::saveRoundTrip()
{
    // An acceptable user id is kept on save, and the part after "user/" becomes the file name.
    const QString id = "user/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f";
    // The values cover what counts as a colour. "#abc" and "#80ff00aa" are whole colour strings
    // and are put in upper case, also inside an array. "#xyzxyz" has no hex digits and "#ffaa00
    // and more" goes on after the colour, so both stay as they are. Numbers, booleans and null
    // pass through untouched.
    const QJsonObject theme {
        { "meta", QJsonObject { { "id", id }, { "displayName", "Mine" }, { "variant", "dark" } } },
        { "zeta", QJsonObject { { "b", "#a1b2c3" }, { "a", "#12345" } } },
        { "alpha", QJsonObject { { "list", QJsonArray { "#abc", "#xyzxyz", 4, true, QJsonValue() } },
                                 { "alpha", "#80ff00aa" },
                                 { "text", "#ffaa00 and more" } } },
    };
    ThemeRepository repo = repository();
    QCOMPARE(repo.saveUserTheme(theme), id);

    const QString path = m_userDir + "/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f.json";
    // Compared byte by byte, so indent, key order and the final line break all count. targetApp is
    // not in the theme above: the save adds it.
    const QByteArray expected = "{\n"
                                "    \"alpha\": {\n"
                                "        \"alpha\": \"#80FF00AA\",\n"
                                "        \"list\": [\n"
                                "            \"#ABC\",\n"
                                "            \"#xyzxyz\",\n"
                                "            4,\n"
                                "            true,\n"
                                "            null\n"
                                "        ],\n"
                                "        \"text\": \"#ffaa00 and more\"\n"
                                "    },\n"
                                "    \"meta\": {\n"
                                "        \"displayName\": \"Mine\",\n"
                                "        \"id\": \"user/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f\",\n"
                                "        \"targetApp\": \"TessaryLibrary\",\n"
                                "        \"variant\": \"dark\"\n"
                                "    },\n"
                                "    \"zeta\": {\n"
                                "        \"a\": \"#12345\",\n"
                                "        \"b\": \"#A1B2C3\"\n"
                                "    }\n"
                                "}\n";
    QCOMPARE(readAll(path), expected);

    // No load call was made: the save itself puts the theme into the list.
    QCOMPARE(repo.userThemes().size(), 1);
    QVERIFY(repo.contains(id));
    const QJsonObject back = repo.themeJson(id);
    // What the repository hands out after a save is the rewritten form, the same as in the file.
    QCOMPARE(back.value("zeta").toObject().value("b").toString(), QStringLiteral("#A1B2C3"));
    QCOMPARE(back.value("meta").toObject().value("id").toString(), id);
}

void TestThemeRepository::saveGivesNonUserIdsANewId_data()
{
    // The column holds a QJsonValue rather than a string, so that a row can also carry a number or
    // null.
    QTest::addColumn<QJsonValue>("id");
    QTest::newRow("none") << QJsonValue();
    QTest::newRow("empty") << QJsonValue("");
    QTest::newRow("built-in") << QJsonValue("builtin/dark");
    QTest::newRow("user name with a dot") << QJsonValue("user/a.b");
    // One character more than the 64 a user name may have.
    QTest::newRow("user name too long") << QJsonValue("user/" + QString(65, u'x'));
    // Used as a path below the user folder, this would lead three folders up. Dots and slashes are
    // not allowed in a user name, so the id is replaced before it becomes a file name.
    QTest::newRow("climbs out") << QJsonValue("user/../../../escaped");
    QTest::newRow("not a string") << QJsonValue(7);
}

void TestThemeRepository::saveGivesNonUserIdsANewId()
{
    QFETCH(QJsonValue, id);
    QJsonObject meta { { "displayName", "Derived" } };
    // Null stands for no id at all: the key is left out instead of being stored with a null value.
    if (!id.isNull())
        meta.insert("id", id);
    ThemeRepository repo = repository();
    // Loaded so that the checks at the end can tell whether saving a theme that claims
    // "builtin/dark" changes the built-in one.
    repo.loadBuiltinThemes();
    const QString saved = repo.saveUserTheme(QJsonObject { { "meta", meta } });

    QVERIFY(isAcceptedThemeId(saved));
    QVERIFY(saved.startsWith("user/"));
    const QStringList files = QDir(m_userDir).entryList({ "*.json" }, QDir::Files);
    // mid(5) cuts off "user/", which is five characters long. Comparing the whole list also shows
    // that no second file was written under the refused id.
    QCOMPARE(files, QStringList { saved.mid(5) + ".json" });
    QCOMPARE(repo.themeJson(saved).value("meta").toObject().value("id").toString(), saved);
    QCOMPARE(repo.builtinThemes().size(), 12);
    QCOMPARE(repo.themeJson("builtin/dark").value("meta").toObject().value("displayName").toString(),
             QStringLiteral("Default Dark"));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("escaped.json")));
}

void TestThemeRepository::saveOverwritesItsOwnFile()
{
    ThemeRepository repo = repository();
    const QString id = repo.saveUserTheme(QJsonObject { { "meta", QJsonObject { { "displayName", "One" } } } });
    // The JSON read back contains the id given by the first save. Handing it in again is what
    // makes the second save go to the same file.
    QJsonObject again = repo.themeJson(id);
    // value() returns a copy, so the changed meta object has to be inserted again to take effect.
    QJsonObject meta = again.value("meta").toObject();
    meta.insert("displayName", "Two");
    again.insert("meta", meta);
    QCOMPARE(repo.saveUserTheme(again), id);
    // The entry in the list is replaced, not added a second time.
    QCOMPARE(repo.userThemes().size(), 1);
    QCOMPARE(repo.userThemes().first().meta.displayName, QStringLiteral("Two"));
}

// A stored choice such as DarkThemeId=user/abc has to keep resolving: a
// user id with a safe name is neither renamed on save nor on load.
void TestThemeRepository::safeUserNamesAreKept()
{
    ThemeRepository repo = repository();
    const QString saved = repo.saveUserTheme(
            QJsonObject { { "meta", QJsonObject { { "id", "user/abc" }, { "displayName", "Abc" } } } });
    QCOMPARE(saved, QStringLiteral("user/abc"));
    QVERIFY(QFileInfo::exists(m_userDir + "/abc.json"));

    // File name and id differ here. For a user theme an acceptable id in the file wins over the
    // file name, the reverse of the rule for built-in themes.
    QVERIFY(writeFile(m_userDir + "/other.json", R"({"meta": {"id": "user/custom-name", "displayName": "Custom"}})"));
    repo.loadUserThemes();
    QVERIFY(repo.contains("user/abc"));
    QVERIFY(repo.contains("user/custom-name"));
    QCOMPARE(repo.themeJson("user/custom-name").value("meta").toObject().value("id").toString(),
             QStringLiteral("user/custom-name"));
    // Loading builds the list anew: "user/abc", already listed since the save, does not appear
    // twice.
    QCOMPARE(repo.userThemes().size(), 2);
}

// An id names the theme's icon folder and its file on the next save: one
// that is not "user/<safe name>" is not taken from a user file as it is.
void TestThemeRepository::userFileIdOutsideTheTwoFormsIsReplaced()
{
    QVERIFY(writeFile(m_userDir + "/evil.json",
                      R"({"meta": {"id": "../../../../escaped", "displayName": "Evil", "variant": "light"}})"));
    // "builtin/dark" is an acceptable id as such, but in a user file it would clash with the
    // built-in theme of that id, so it is replaced as well.
    QVERIFY(writeFile(m_userDir + "/shadow.json", R"({"meta": {"id": "builtin/dark", "displayName": "Shadow"}})"));
    ThemeRepository repo = repository();
    repo.loadUserThemes();
    // A bad id does not cost the user the theme: both files are listed, under other ids.
    QCOMPARE(repo.userThemes().size(), 2);
    for (const ThemeEntry &entry : repo.userThemes()) {
        QVERIFY2(isAcceptedThemeId(entry.id) && entry.id.startsWith("user/"), qPrintable(entry.id));
        QCOMPARE(entry.meta.id, entry.id);
        // Entry, meta data and JSON have to agree on the replacement, or a later save would go by
        // the old id.
        QCOMPARE(repo.themeJson(entry.id).value("meta").toObject().value("id").toString(), entry.id);
    }
    // The same file keeps its replacement id from one load to the next.
    const QString first = repo.userThemes().first().id;
    repo.loadUserThemes();
    QCOMPARE(repo.userThemes().first().id, first);
}

void TestThemeRepository::importTwiceMakesTwoThemes()
{
    // Lies outside the user folder, so it is not counted with the files that the imports create.
    const QString file = m_dir.filePath("import-twice.json");
    QVERIFY(writeFile(file, R"({"meta": {"id": "user/00000000-0000-0000-0000-000000000001", "displayName": "Imp",
                                 "variant": "light", "targetApp": "TessaryLibrary"}})"));
    ThemeRepository repo = repository();
    QString error;
    const QString first = repo.importTheme(file, &error);
    const QString second = repo.importTheme(file, &error);
    QVERIFY(error.isEmpty());
    QVERIFY(isAcceptedThemeId(first));
    QVERIFY(isAcceptedThemeId(second));
    QVERIFY(first != second);
    // Even the first import gets a new id, although the one in the file is well formed and free.
    // That differs from a save, which keeps an acceptable user id.
    QVERIFY(first != "user/00000000-0000-0000-0000-000000000001");
    QCOMPARE(QDir(m_userDir).entryList({ "*.json" }, QDir::Files).size(), 2);
    QCOMPARE(repo.userThemes().size(), 2);
}

void TestThemeRepository::importRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString unreadable = "The file could not be read or is not valid JSON.";
    QTest::newRow("empty array") << QByteArray("[]") << unreadable;
    QTest::newRow("empty object") << QByteArray("{}") << unreadable;
    QTest::newRow("not JSON") << QByteArray("theme: dark") << unreadable;
    // Empty content tells the test to write no file at all.
    QTest::newRow("missing file") << QByteArray() << unreadable;
    // Here the file is readable; the refusal names both the application the theme is for and this
    // one.
    QTest::newRow("viewer theme") << QByteArray(R"({"meta": {"targetApp": "Tessary"}})")
                                  << "This theme is for Tessary, not TessaryLibrary.";
}

void TestThemeRepository::importRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // The row name keeps the files of the rows apart, since they all go straight into the shared
    // folder.
    const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json");
    if (!content.isEmpty())
        QVERIFY(writeFile(file, content));
    ThemeRepository repo = repository();
    QString error;
    QCOMPARE(repo.importTheme(file, &error), QString());
    QCOMPARE(error, message);
    // The error text is optional: a null pointer is allowed also when the import fails.
    QCOMPARE(repo.importTheme(file, nullptr), QString());
    // A refused import must not create the user folder.
    QVERIFY(!QFileInfo::exists(m_userDir));
}

void TestThemeRepository::importFillsTargetApp()
{
    const QString file = m_dir.filePath("no-target.json");
    QVERIFY(writeFile(file, R"({"meta": {"displayName": "Plain"}, "comicFlow": {"textColor": "#abcdef"}})"));
    ThemeRepository repo = repository();
    const QString id = repo.importTheme(file);
    QVERIFY(!id.isEmpty());
    // Read from disk rather than through the repository, so the checks see what was really stored.
    const QJsonObject stored = readJsonObjectFromFile(m_userDir + "/" + id.mid(5) + ".json");
    QCOMPARE(stored.value("meta").toObject().value("targetApp").toString(), QStringLiteral("TessaryLibrary"));
    QCOMPARE(stored.value("meta").toObject().value("id").toString(), id);
    // An import writes colours in upper case just as a save does.
    QCOMPARE(stored.value("comicFlow").toObject().value("textColor").toString(), QStringLiteral("#ABCDEF"));
}

void TestThemeRepository::isColorString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // Three, six and eight hex digits are accepted, in either case; five and nine are not.
    QTest::newRow("3") << "#abc" << true;
    QTest::newRow("6") << "#A1b2C3" << true;
    QTest::newRow("8") << "#80FF0000" << true;
    QTest::newRow("5") << "#12345" << false;
    QTest::newRow("9") << "#123456789" << false;
    QTest::newRow("beyond F") << "#GGGGGG" << false;
    QTest::newRow("no hash") << "abcdef" << false;
    QTest::newRow("name") << "red" << false;
    // A pattern that ends in "$" would also match before a final line break. The whole text has to
    // be the colour.
    QTest::newRow("trailing line break") << "#abcdef\n" << false;
    QTest::newRow("embedded") << "x #abcdef" << false;
}

void TestThemeRepository::isColorString()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The leading :: is needed: inside the class the plain name means the test method, which hides
    // the free function.
    QCOMPARE(::isColorString(text), expected);
}

void TestThemeRepository::acceptedIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("built-in") << "builtin/light5" << true;
    // Built-in ids are checked against the known names, not only by their form: light5 is the last
    // light one.
    QTest::newRow("unknown built-in") << "builtin/light6" << false;
    QTest::newRow("user uuid") << "user/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f" << true;
    QTest::newRow("user uuid in braces") << "user/{6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f}" << false;
    QTest::newRow("user name") << "user/mine" << true;
    QTest::newRow("user name with dash and underscore") << "user/custom-name_2" << true;
    // 64 characters is the longest user name allowed; the next row goes one beyond it.
    QTest::newRow("user name of 64") << "user/" + QString(64, u'n') << true;
    QTest::newRow("user name of 65") << "user/" + QString(65, u'n') << false;
    QTest::newRow("user name hidden") << "user/.mine" << false;
    // A dash is fine inside a name, as in "custom-name_2", but not as its first character.
    QTest::newRow("user name as an option") << "user/-mine" << false;
    QTest::newRow("user name with a blank") << "user/my theme" << false;
    QTest::newRow("user name with a slash") << "user/a/b" << false;
    // The two bytes are one accented letter in UTF-8. Letters outside ASCII are refused.
    QTest::newRow("user name not ascii") << QString::fromUtf8("user/th\xc3\xa8me") << false;
    QTest::newRow("user without name") << "user/" << false;
    QTest::newRow("climbing") << "user/../6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c" << false;
    QTest::newRow("empty") << "" << false;
}

void TestThemeRepository::acceptedIds()
{
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    QCOMPARE(isAcceptedThemeId(id), accepted);
}

QTEST_MAIN(TestThemeRepository)
#include "tst_themerepository.moc"
