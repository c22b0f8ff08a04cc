/*
 * Pins down how a naming pattern and a comic's metadata become a relative file path. Most tests
 * are tables: a function ending in _data() lists the rows, and its namesake runs once for each.
 * The render rows start from a ready ComicEntry and also check which fields needed a fallback,
 * while the date and metadata tests start one step earlier, with setEntryMetadata() filling the
 * entry. The sanitize and error rows check the cleaning of one path part and the list of mistakes
 * in a pattern.
 */
#include "db/descriptivecomicmetadata.h"
#include "organize_files/namingpattern.h"

#include <QTest>

using namespace OrganizeFiles;

// Series 'Batman', number '7', title 'Year One', suffix '.cbz' and base name
// 'orig', changed by "field=value" texts.
static ComicEntry entryWith(const QStringList &changes)
{
    ComicEntry entry;
    entry.baseName = QStringLiteral("orig");
    entry.suffix = QStringLiteral(".cbz");
    entry.series = QStringLiteral("Batman");
    entry.number = QStringLiteral("7");
    entry.title = QStringLiteral("Year One");
    for (const QString &change : changes) {
        // The name is the text before the first '=' and the value is all that follows, so
        // "number=" clears the number.
        const QString name = change.section(QLatin1Char('='), 0, 0);
        const QString value = change.section(QLatin1Char('='), 1);
        // A name outside this chain gives a null pointer and the change is ignored, so a row that
        // needs another field needs a branch here first.
        QString *field = name == "series" ? &entry.series
                : name == "number"        ? &entry.number
                : name == "title"         ? &entry.title
                : name == "publisher"     ? &entry.publisher
                : name == "imprint"       ? &entry.imprint
                : name == "volume"        ? &entry.volume
                : name == "baseName"      ? &entry.baseName
                : name == "suffix"        ? &entry.suffix
                                          : nullptr;
        if (field)
            *field = value;
    }
    return entry;
}

class TestNamingPattern : public QObject
{
    Q_OBJECT

private slots:
    void render_data();
    void render();
    void sanitize_data();
    void sanitize();
    void errors_data();
    void errors();
    void datesOfEntries_data();
    void datesOfEntries();
    void metadataTexts();
    void presets();
};

void TestNamingPattern::render_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("missing");

    // The text between "<" and ">" goes away as a whole when its field is empty: without a number,
    // "< #{number:000}>" drops the blank and the "#" as well.
    const QString standard = "{series}< #{number:000}>< - {title}>";
    const QString tree = "{publisher}/<{imprint}/>{series}/{series}< #{number:000}>< - {title}>";
    QTest::newRow("full") << standard << QStringList() << "Batman #007 - Year One.cbz" << QStringList();
    QTest::newRow("no number") << standard << QStringList { "number=" } << "Batman - Year One.cbz" << QStringList();
    QTest::newRow("no number, no title") << standard << QStringList { "number=", "title=" } << "Batman.cbz"
                                         << QStringList();
    // Outside "<...>" the text around an empty number stays, and the number is not listed as
    // missing.
    QTest::newRow("sign stays") << "{series} #{number:000}" << QStringList { "number=" } << "Batman #.cbz"
                                << QStringList();
    QTest::newRow("unknown series") << "{series}" << QStringList { "series=" } << "Unknown Series.cbz"
                                    << QStringList { "series" };
    // The list of missing fields has one entry for each use, in pattern order, so a series used
    // twice appears twice.
    QTest::newRow("fallback order") << "{publisher}/{series}/{series}" << QStringList { "series=" }
                                    << "Unknown Publisher/Unknown Series/Unknown Series.cbz"
                                    << QStringList { "publisher", "series", "series" };
    // An empty title borrows the series. Only the title is reported, even in the next row, where
    // the series is empty too and its own fallback text is used.
    QTest::newRow("title from series") << "{title}" << QStringList { "title=" } << "Batman.cbz"
                                       << QStringList { "title" };
    QTest::newRow("title without series")
            << "{title}" << QStringList { "title=", "series=" } << "Unknown Series.cbz" << QStringList { "title" };
    QTest::newRow("optional field vanishes") << "{series}<{volume}>" << QStringList() << "Batman.cbz" << QStringList();
    QTest::newRow("optional text vanishes")
            << "{series}<Vol. {volume}>" << QStringList() << "Batman.cbz" << QStringList();
    QTest::newRow("optional without field")
            << "{series} <(digital)>" << QStringList() << "Batman (digital).cbz" << QStringList();
    // The slash sits inside "<{imprint}/>", so it goes with the empty imprint and leaves no extra
    // folder level between DC and Batman.
    QTest::newRow("imprint collapses") << tree << QStringList { "publisher=DC" }
                                       << "DC/Batman/Batman #007 - Year One.cbz" << QStringList();
    QTest::newRow("imprint kept") << tree << QStringList { "publisher=DC", "imprint=Black Label" }
                                  << "DC/Black Label/Batman/Batman #007 - Year One.cbz" << QStringList();
    // Only the leading whole number is padded: 5.5 becomes 005.5 and 12b becomes 012b. Zeros are
    // added but digits are never cut, so 1234 stays as it is, and "#3" does not begin with a digit
    // and is left alone.
    QTest::newRow("5.5") << "{number:000}" << QStringList { "number=5.5" } << "005.5.cbz" << QStringList();
    QTest::newRow("12b") << "{number:000}" << QStringList { "number=12b" } << "012b.cbz" << QStringList();
    QTest::newRow("1234") << "{number:000}" << QStringList { "number=1234" } << "1234.cbz" << QStringList();
    QTest::newRow("#3") << "{number:000}" << QStringList { "number=#3" } << "#3.cbz" << QStringList();
    QTest::newRow("one zero") << "{number:0}" << QStringList() << "7.cbz" << QStringList();
    // Rendering ignores a spec that is not all zeros and writes the plain 7, while patternErrors()
    // reports the same pattern.
    QTest::newRow("bad spec") << "{number:00a}" << QStringList() << "7.cbz" << QStringList();
    // U+0667 is a single digit seven from another script. It counts as one digit, so two ASCII
    // zeros go in front of it.
    QTest::newRow("Arabic-Indic digits") << "{number:000}" << QStringList { QString::fromUtf8("number=\u0667") }
                                         << QString::fromUtf8("00\u0667.cbz") << QStringList();
    QTest::newRow("spec on title") << "{title:000}" << QStringList() << "Year One.cbz" << QStringList();
    // The unknown field leaves the base name as the result, just as the empty pattern does, and is
    // not listed as missing.
    QTest::newRow("field names have case") << "{Series}" << QStringList() << "orig.cbz" << QStringList();
    QTest::newRow("unclosed brace") << "{series" << QStringList() << "{series.cbz" << QStringList();
    // An unclosed "<" is dropped and its text kept. A lone ">" in the next row is ordinary text
    // instead, and becomes "_" like other forbidden characters.
    QTest::newRow("unclosed optional") << "a<b" << QStringList() << "ab.cbz" << QStringList();
    QTest::newRow("lone closing sign") << "a>b" << QStringList() << "a_b.cbz" << QStringList();
    QTest::newRow("empty pattern") << "" << QStringList() << "orig.cbz" << QStringList();
    // A backslash in the pattern separates folders just as a slash does. Inside a value it becomes
    // "_", as the row for a base name with a backslash shows.
    QTest::newRow("backslash") << "a\\b" << QStringList() << "a/b.cbz" << QStringList();
    QTest::newRow("empty last piece") << "{publisher}/{series}/" << QStringList() << "Unknown Publisher/Batman/orig.cbz"
                                      << QStringList { "publisher" };
    // When the pattern leaves the file name empty, the base name is tried first, then the title,
    // then a fixed text. Here "..." and "--" have nothing left after cleaning, so the fixed text
    // is used.
    QTest::newRow("unknown comic") << "{series}/" << QStringList { "baseName=...", "title=--" }
                                   << "Batman/Unknown Comic.cbz" << QStringList();
    QTest::newRow("title when the base name is empty")
            << "{series}/" << QStringList { "baseName=..." } << "Batman/Year One.cbz" << QStringList();
    QTest::newRow("colon in a title") << "{title}" << QStringList { "title=Batman: Year One" }
                                      << "Batman - Year One.cbz" << QStringList();
    QTest::newRow("slash in a series") << standard << QStringList { "series=AC/DC", "number=3", "title=Back in Black" }
                                       << "AC_DC #003 - Back in Black.cbz" << QStringList();
    // Padding turns the leading 1 into 001 and the slash in the value becomes "_", which together
    // give 001_2.
    QTest::newRow("fraction as number") << standard << QStringList { "number=1/2" } << "Batman #001_2 - Year One.cbz"
                                        << QStringList();
    // The colon becomes " - " and each backslash becomes "_", so the whole value remains one path
    // part.
    QTest::newRow("backslashes in a series") << "{series}< #{number:000}>" << QStringList { "series=C:\\Windows\\x" }
                                             << "C - _Windows_x #007.cbz" << QStringList();
    QTest::newRow("slash in a title from the series")
            << "{title}" << QStringList { "title=", "series=AC/DC" } << "AC_DC.cbz" << QStringList { "title" };
    QTest::newRow("slash in an optional value")
            << "{series}< ({volume})>" << QStringList { "volume=1/2" } << "Batman (1_2).cbz" << QStringList();
    // "../.." becomes ".._..", which is trimmed away completely, so the publisher's folder
    // vanishes. "/etc/x" becomes "_etc_x" and loses its leading "_". The publisher did have a
    // value, so it is not reported as missing.
    QTest::newRow("value slashes beside pattern slashes")
            << "{publisher}/{series}/{series}" << QStringList { "publisher=../..", "series=/etc/x" }
            << "etc_x/etc_x.cbz" << QStringList();
    QTest::newRow("backslash in a base name")
            << "{series}/{filename}" << QStringList { "baseName=a\\b" } << "Batman/a_b.cbz" << QStringList();
    QTest::newRow("no suffix") << "{series}" << QStringList { "suffix=" } << "Batman" << QStringList();
}

void TestNamingPattern::render()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, changes);
    QFETCH(QString, expected);
    QFETCH(QStringList, missing);
    QStringList fellBack;
    QCOMPARE(renderPath(pattern, entryWith(changes), &fellBack), expected);
    QCOMPARE(fellBack, missing);
    // Without a list the rendering is the same.
    QCOMPARE(renderPath(pattern, entryWith(changes), nullptr), expected);
}

void TestNamingPattern::sanitize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reserved");
    // The colon turns into " - ", and the blank that followed it does not add a second one.
    QTest::newRow("colon") << "Batman: Year One"
                           << "Batman - Year One" << false;
    // Both question marks become "_", but the last one stands at the end and is trimmed.
    QTest::newRow("question marks") << "Who? What?"
                                    << "Who_ What" << false;
    QTest::newRow("tab") << "Year\tOne"
                         << "Year_One" << false;
    QTest::newRow("dots only") << "..."
                               << "" << false;
    QTest::newRow("dots and blanks") << " . . "
                                     << "" << false;
    // Dots, blanks, hyphens and underscores are trimmed from both ends, so a text made only of
    // them comes out empty. Callers must expect an empty part.
    QTest::newRow("signs only") << "-_.-"
                                << "" << false;
    QTest::newRow("hyphens around") << "-Foo-"
                                    << "Foo" << false;
    QTest::newRow("trailing dot") << "Foo."
                                  << "Foo" << false;
    QTest::newRow("forbidden") << "a<b>c\"d|e*f"
                               << "a_b_c_d_e_f" << false;
    QTest::newRow("white space") << "  a   b  "
                                 << "a b" << false;
    // Windows reserves device names such as CON in any letter case, and also when an extension
    // follows. Such a name is marked as reserved and gets a "_" at its very end, so con.old
    // becomes con.old_.
    QTest::newRow("con") << "con"
                         << "con_" << true;
    QTest::newRow("Con") << "Con"
                         << "Con_" << true;
    QTest::newRow("con.old") << "con.old"
                             << "con.old_" << true;
    QTest::newRow("LPT9") << "LPT9"
                          << "LPT9_" << true;
    // Only the whole name before a dot counts, so "console" is free, and so is COM10, because the
    // reserved port names end in a single digit.
    QTest::newRow("console") << "console"
                             << "console" << false;
    QTest::newRow("COM10") << "COM10"
                           << "COM10" << false;
}

void TestNamingPattern::sanitize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, reserved);
    // The question is put to the text as given, not to the cleaned one, which already carries the
    // extra "_".
    QCOMPARE(isReservedDeviceName(text), reserved);
    QCOMPARE(sanitizePathPart(text), expected);
}

void TestNamingPattern::errors_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");
    // An empty list means that the pattern has no mistakes. The flag chooses between the pattern
    // for a file name (false) and the one with folders (true).
    QTest::newRow("default rename") << defaultPattern(false) << QStringList();
    QTest::newRow("default path") << defaultPattern(true) << QStringList();
    QTest::newRow("padded count") << "{count:00} {arcNumber:000}" << QStringList();
    QTest::newRow("case") << "{Series}" << QStringList { "{Series}" };
    // A spec on a text field is an error here although render() accepts the same pattern and
    // writes the title unchanged. The reported text is the whole placeholder as it stands in the
    // pattern.
    QTest::newRow("spec on title") << "{title:000}" << QStringList { "{title:000}" };
    QTest::newRow("spec not zeros") << "{number:00a}" << QStringList { "{number:00a}" };
    // For an unclosed brace or optional part only the opening sign is reported, not the text after
    // it.
    QTest::newRow("unclosed brace") << "{series" << QStringList { "{" };
    QTest::newRow("unclosed optional") << "a<b" << QStringList { "<" };
    // Repeated mistakes are listed once for each place, and different ones in the order of the
    // pattern.
    QTest::newRow("bad field twice") << "{foo} - {foo}" << QStringList { "{foo}", "{foo}" };
    QTest::newRow("two problems") << "{Series}<" << QStringList { "{Series}", "<" };
}

void TestNamingPattern::errors()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    QCOMPARE(patternErrors(pattern), expected);
}

void TestNamingPattern::datesOfEntries_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::newRow("day/month/year") << "1/3/1963"
                                    << "03"
                                    << "1963";
    // The month always has two digits but the year is written as a plain number, so 0099 becomes
    // 99.
    QTest::newRow("leading zeros of a year") << "1/1/0099"
                                             << "01"
                                             << "99";
    // Month and year are judged separately: a month of 13 is left empty while the year is kept,
    // and in the next row a year of 0 is left empty while the month is kept.
    QTest::newRow("month 13") << "1/13/2000"
                              << ""
                              << "2000";
    QTest::newRow("year 0") << "1/5/0"
                            << "05"
                            << "";
    // A date must have exactly three parts. With one, two or four parts neither value is set, even
    // where the text plainly holds a year.
    QTest::newRow("year alone") << "2000"
                                << ""
                                << "";
    QTest::newRow("two parts") << "3/2000"
                               << ""
                               << "";
    QTest::newRow("four parts") << "1/2/3/4"
                                << ""
                                << "";
}

void TestNamingPattern::datesOfEntries()
{
    QFETCH(QString, date);
    QFETCH(QString, month);
    QFETCH(QString, year);
    DescriptiveComicMetadata metadata;
    metadata.date = date;
    ComicEntry entry;
    setEntryMetadata(entry, metadata);
    QCOMPARE(entry.month, month);
    QCOMPARE(entry.year, year);
}

void TestNamingPattern::metadataTexts()
{
    DescriptiveComicMetadata metadata;
    metadata.series = QStringLiteral("Saga");
    metadata.number = 12; // the driver may deliver numbers
    metadata.count = QVariant(); // unset
    metadata.arcNumber = QStringLiteral("3");
    metadata.publisher = QStringLiteral("Image");
    // An empty title inside an optional part has no fallback.
    ComicEntry entry;
    setEntryMetadata(entry, metadata);
    QCOMPARE(entry.series, QStringLiteral("Saga"));
    QCOMPARE(entry.number, QStringLiteral("12"));
    QCOMPARE(entry.count, QString());
    QCOMPARE(entry.arcNumber, QStringLiteral("3"));
    // The 12 is padded to 012, and the path ends there because this entry never got a suffix.
    QCOMPARE(renderPath(defaultPattern(true), entry, nullptr), QStringLiteral("Image/Saga/Saga #012"));
}

void TestNamingPattern::presets()
{
    for (const bool path : { false, true }) {
        const auto presets = builtInPresets(path);
        QCOMPARE(presets.size(), 5);
        // The default pattern has to stay first in both lists.
        QCOMPARE(presets.first().second, defaultPattern(path));
        for (const auto &preset : presets)
            QVERIFY2(patternErrors(preset.second).isEmpty(), qPrintable(preset.second));
    }
    // A new field changes this number, and it has to go before "filename", which must remain last.
    QCOMPARE(fieldNames().size(), 13);
    QCOMPARE(fieldNames().last(), QStringLiteral("filename"));
}

QTEST_GUILESS_MAIN(TestNamingPattern)
#include "tst_namingpattern.moc"
