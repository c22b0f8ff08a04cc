// The matcher on a fixture library: the tiers, the tie-breaks, the file
// preference, placeholders against comics, and the closest series.

#include "cbl/cbllibraryloader.h"
#include "cbl/cblmatcher.h"
#include "cbl/cblmatchkeys.h"
#include "cblfixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using CblFixtures::Comic;

// Runs the matcher on one library loaded from a real database. The test tables name comics and
// placeholders by title, since the ids are given out by the database; initTestCase() records which
// id belongs to which title, and titleOf() turns results back into titles for comparison.
class TestCblMatcher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_library;
    // Created late, because the lists it works on exist only after the library has been built and
    // loaded.
    std::unique_ptr<CblMatcher> m_matcher;
    // Comics and placeholders have separate maps because their ids come from different tables and
    // may be equal.
    QHash<quint64, QString> m_comicTitles;
    QHash<quint64, QString> m_placeholderTitles;

    QString titleOf(const CblCandidate &candidate) const
    {
        if (const auto *comic = std::get_if<CblLibraryComic>(&candidate))
            return m_comicTitles.value(comic->id);
        // The prefix is needed because a comic and a placeholder can share a title here: "hawk1"
        // is both.
        return QStringLiteral("P:") + m_placeholderTitles.value(std::get<CblLibraryPlaceholder>(candidate).id);
    }

private slots:
    void initTestCase();
    void match_data();
    void match();
    void numberKeys_data();
    void numberKeys();
    void letters_data();
    void letters();
    void seriesKeysOfTiers();
    void closestSeries_data();
    void closestSeries();
    void seriesSharingAKey_data();
    void seriesSharingAKey();
    void loadsOnlyNamedRows();
    void candidateMetaType();
};

void TestCblMatcher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_library = m_dir.filePath(QStringLiteral("library"));
    // Titles also name the files, as in "asm1.cbz". Groups of comics serve one question each:
    // Paper Girls has a copy with and one without a file, Saga 2 differs in format, Descender 3
    // exists twice with nothing to tell the copies apart, and Hawkeye has volumes whose years
    // differ from the dates.
    const QList<Comic> comics = {
        CblFixtures::comic("asm1", "Amazing Spider-Man", "1", "1963", "1/3/1963", "", ""),
        CblFixtures::comic("bat5", "Batman", "5", "2016", "1/10/2016", "", ""),
        CblFixtures::comic("xforce7", "X-Force", "7", "", "1/1/1991", "", ""),
        CblFixtures::comic("flash-5", "Flashback", "-5", "", "", "", ""),
        CblFixtures::comic("decimal1", "Decimal", "1", "", "", "", ""),
        CblFixtures::comic("saga1", "Saga", "1", "", "", "", "4000"),
        CblFixtures::comic("paper1-file", "Paper Girls", "1", "2015", "", "", ""),
        CblFixtures::comic("paper1-gone", "Paper Girls", "1", "2015", "", "", "", false),
        CblFixtures::comic("saga2-tpb", "Saga", "2", "", "", "TPB", ""),
        CblFixtures::comic("saga2-hc", "Saga", "2", "", "", "HC", ""),
        CblFixtures::comic("hawk1", "Hawkeye", "1", "2012", "1/5/2017", "", ""),
        CblFixtures::comic("hawk2", "Hawkeye", "2", "2016", "1/5/2018", "", ""),
        CblFixtures::comic("desc3-a", "Descender", "3", "", "", "", ""),
        CblFixtures::comic("desc3-b", "Descender", "3", "", "", "", ""),
        CblFixtures::comic("gone-only", "Lonely", "1", "", "", "", "", false),
        CblFixtures::comic("cvonly", "", "", "", "", "", "555"),
    };
    QVERIFY(CblFixtures::createLibrary(m_library, comics));
    for (const Comic &comic : comics)
        m_comicTitles.insert(CblFixtures::comicInfoId(m_library, comic.title), comic.title);
    // Title, series, number, volume, date and, in one row, a Comic Vine id. Rows are shorter
    // without the id, so it is read with value(), which gives an empty text past the end where
    // at() would fail.
    const QList<QStringList> placeholders = {
        { "desc3", "Descender", "3", "", "//2015" },
        { "lazarus1", "Lazarus", "1", "", "1/1/2013" },
        { "lazarus1-other", "Lazarus", "1", "", "1/1/2020" },
        { "cv4001", "Elsewhere", "1", "", "", "4001" },
        { "hawk1", "Hawkeye", "1", "", "" },
    };
    for (const QStringList &p : placeholders) {
        const quint64 id
                = CblFixtures::addPlaceholder(m_library, p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), p.value(5));
        QVERIFY(id != 0);
        m_placeholderTitles.insert(id, p.at(0));
    }
    CblFixtures::Connection connection(m_library);
    QVERIFY(connection.db.isOpen());
    const auto loadedComics = loadCblLibraryComics(connection.db);
    const auto loadedPlaceholders = loadCblLibraryPlaceholders(connection.db);
    QVERIFY(loadedComics && loadedPlaceholders);
    // Deleted comics are loaded as well, and so is the comic that has no series but a Comic Vine
    // id, so the sizes must be equal.
    QCOMPARE(loadedComics->size(), comics.size());
    m_matcher = std::make_unique<CblMatcher>(*loadedComics, *loadedPlaceholders);
}

void TestCblMatcher::match_data()
{
    QTest::addColumn<CblBook>("book");
    // A row may expect candidates and a tier but no match: the matcher found comics that fit by
    // name and number, yet nothing made one of them certain.
    QTest::addColumn<QString>("match"); // title; "P:" for a placeholder; empty for none
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<int>("tier"); // -1: none

    // Volume and year are optional; left empty they count as unknown, which usually decides
    // between a match and a mere candidate in the rows below.
    auto book = [](const QString &series, const QString &number, const QString &volume = QString(),
                   const QString &year = QString()) {
        CblBook b;
        b.series = series;
        b.number = number;
        b.volume = volume;
        b.year = year;
        return b;
    };
    // Leading zeros do not count, so both numbers get the key "7". The year 1991 agrees with the
    // comic's date, which makes the match certain.
    QTest::newRow("'007' meets '7'") << book("X-Force", "007", "", "1991") << "xforce7" << QStringList { "xforce7" }
                                     << 1;
    // The number keys agree, but neither a volume nor a year confirms the comic, so it stays a
    // candidate.
    QTest::newRow("'-05' meets '-5', no volume nor year")
            << book("Flashback", "-05") << "" << QStringList { "flash-5" } << 1;
    // Numbers are compared as text once leading zeros are gone: "1.0" and "1" remain different,
    // and no tier finds anything.
    QTest::newRow("'1.0' is not '1'") << book("Decimal", "1.0", "", "2000") << "" << QStringList() << -1;
    // Tier 1 and tier 2 keep the article; tier 3 drops it. The volume 1963 then confirms the
    // comic.
    QTest::newRow("The Amazing Spider-Man at tier 3")
            << book("The Amazing Spider-Man", "1", "1963") << "asm1" << QStringList { "asm1" } << 3;
    QTest::newRow("neither volume nor year") << book("Amazing Spider-Man", "1") << "" << QStringList { "asm1" } << 1;
    // The year fits the comic's date, but a volume that is known on both sides and differs rules
    // the match out.
    QTest::newRow("known volume differs")
            << book("Amazing Spider-Man", "1", "2018", "1963") << "" << QStringList { "asm1" } << 1;
    // Tier 2 removes the volume ending from the series. The removed "2" does not confirm anything,
    // so there is no match.
    QTest::newRow("Batman Vol. 2 at tier 2") << book("Batman Vol. 2", "5") << "" << QStringList { "bat5" } << 2;
    // Tier 4 reads the year in brackets as the volume, 2016. It finds the comic, but the book's
    // own year has to confirm it: 2017 is one year from the comic's 2016 and passes, no year
    // leaves it open, and 2019 is too far away.
    QTest::newRow("Batman (2016) with its year")
            << book("Batman (2016)", "5", "", "2017") << "bat5" << QStringList { "bat5" } << 4;
    QTest::newRow("Batman (2016) without year") << book("Batman (2016)", "5") << "" << QStringList { "bat5" } << 4;
    QTest::newRow("Batman (2016) years apart")
            << book("Batman (2016)", "5", "", "2019") << "" << QStringList { "bat5" } << 4;
    CblBook byId = book("Other", "9");
    // The id wins at tier 0 although series and number point elsewhere, and it needs no volume or
    // year. The name of the database is accepted in several spellings: "ComicVine", "CV" and "cv"
    // each appear in these rows.
    byId.databaseIds = { { "gcd", "", "4000" }, { "ComicVine", "1", "4000" } };
    QTest::newRow("Comic Vine id against another series") << byId << "saga1" << QStringList { "saga1" } << 0;
    CblBook byCvUpper = book("", "");
    byCvUpper.databaseIds = { { "CV", "", "555" } };
    QTest::newRow("Comic Vine id with a blank series") << byCvUpper << "cvonly" << QStringList { "cvonly" } << 0;
    // Tier 0 also looks at placeholders, so an id can lead to an entry for which there is no comic
    // yet.
    CblBook placeholderId = book("Nothing like it", "1");
    placeholderId.databaseIds = { { "cv", "", "4001" } };
    QTest::newRow("Comic Vine id of a placeholder") << placeholderId << "P:cv4001" << QStringList { "P:cv4001" } << 0;
    // Both copies fit equally well by name and volume. The one without a file is dropped from the
    // candidates, which leaves a single, certain comic.
    QTest::newRow("the comic with the file")
            << book("Paper Girls", "1", "2015") << "paper1-file" << QStringList { "paper1-file" } << 1;
    // With no copy that has a file, the deleted comic is still offered as a candidate.
    QTest::newRow("only a deleted comic") << book("Lonely", "1", "", "") << "" << QStringList { "gone-only" } << 1;
    CblBook format = book("Saga", "2");
    format.format = QStringLiteral("Omnibus");
    // A format that no comic has does not narrow the list, so both copies remain. Adding the book
    // to the row copies it, which is why the format can be changed for the next row.
    QTest::newRow("a format neither has") << format << "" << QStringList { "saga2-hc", "saga2-tpb" } << 1;
    format.format = QStringLiteral("tpb");
    // Compared without regard to case, "tpb" leaves one comic. A format narrows the choice but
    // does not confirm it.
    QTest::newRow("the format narrows, no volume nor year") << format << "" << QStringList { "saga2-tpb" } << 1;
    // The comic's date says 2017, so 2016 and, in the next row, 2018 are one year off and still
    // accepted. The comic's volume 2012 plays no part, because the book gives none.
    QTest::newRow("year +1") << book("Hawkeye", "1", "", "2016") << "hawk1" << QStringList { "hawk1" } << 1;
    // Without a year in the book, the year is taken from the cover date: "2018-01-01" counts as
    // 2018.
    QTest::newRow("year -1 from the cover date") << [&] {
        CblBook b = book("Hawkeye", "1");
        b.coverDate = QStringLiteral("2018-01-01");
        return b;
    }() << "hawk1" << QStringList { "hawk1" } << 1;
    // The comic is dated 2018, two years from 2016, which is one more than allowed.
    QTest::newRow("year +2") << book("Hawkeye", "2", "", "2016") << "" << QStringList { "hawk2" } << 1;
    // Neither comic has a volume or date that 2015 could confirm, while the placeholder's date
    // "//2015" does. The placeholder wins, but the comics stay in the list ahead of it.
    QTest::newRow("ambiguous comics, one fitting placeholder")
            << book("Descender", "3", "", "2015") << "P:desc3" << QStringList { "desc3-a", "desc3-b", "P:desc3" } << 1;
    QTest::newRow("ambiguous comics, placeholder not sure")
            << book("Descender", "3") << "" << QStringList { "desc3-a", "desc3-b", "P:desc3" } << 1;
    // The year also narrows placeholders: the one dated 2020 drops out. In the next row no year is
    // given and both stay.
    QTest::newRow("no comic, one placeholder")
            << book("Lazarus", "1", "", "2013") << "P:lazarus1" << QStringList { "P:lazarus1" } << 1;
    QTest::newRow("no comic, two placeholders")
            << book("Lazarus", "1") << "" << QStringList { "P:lazarus1", "P:lazarus1-other" } << 1;
    // A certain comic ends the search, so the placeholder of the same series and number is not
    // even listed.
    QTest::newRow("unique comic beats the placeholder")
            << book("Hawkeye", "1", "2012") << "hawk1" << QStringList { "hawk1" } << 1;
    QTest::newRow("nothing") << book("Nowhere", "1") << "" << QStringList() << -1;
    QTest::newRow("blank series, no id") << book("  ", "1") << "" << QStringList() << -1;
}

void TestCblMatcher::match()
{
    QFETCH(CblBook, book);
    QFETCH(QString, match);
    QFETCH(QStringList, candidates);
    QFETCH(int, tier);
    // The matcher is shared by all rows, so a row must not depend on one that ran before it.
    const CblMatchResult result = m_matcher->match(book);
    QCOMPARE(result.match ? titleOf(*result.match) : QString(), match);
    // Comics come before placeholders; among comics the order is the
    // database's, which the library creator's scan decides.
    QStringList comics;
    // Kept apart from the comics so that only the comics get sorted: their order depends on the
    // scan, while the placeholders must arrive in the order that the table gives.
    QStringList placeholders;
    for (const CblCandidate &candidate : result.candidates) {
        if (std::holds_alternative<CblLibraryPlaceholder>(candidate))
            placeholders.append(titleOf(candidate));
        else if (placeholders.isEmpty())
            comics.append(titleOf(candidate));
        else
            QFAIL("a comic after a placeholder");
    }
    comics.sort();
    QCOMPARE(comics + placeholders, candidates);
    // An empty tier becomes -1, the value that the table uses for finding nothing.
    QCOMPARE(result.tier.value_or(-1), tier);
}

void TestCblMatcher::numberKeys_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("key");
    // Zeros are removed from the front as long as a digit is left: "000" keeps one zero, and
    // "00.5" keeps the one before the point. A minus sign stays in front, blanks around the number
    // vanish and letters become lower case.
    QTest::newRow("007") << "007"
                         << "7";
    QTest::newRow("000") << "000"
                         << "0";
    QTest::newRow("-05") << "-05"
                         << "-5";
    QTest::newRow("0.5") << "0.5"
                         << "0.5";
    QTest::newRow("00.5") << "00.5"
                          << "0.5";
    QTest::newRow("1A") << " 1A "
                        << "1a";
    QTest::newRow("1.0") << "1.0"
                         << "1.0";
}

void TestCblMatcher::numberKeys()
{
    QFETCH(QString, number);
    QFETCH(QString, key);
    QCOMPARE(numberKey(number), key);
}

void TestCblMatcher::letters_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("letters");
    // The key keeps letters and digits and loses articles, "and", accents, punctuation and a
    // volume ending. Words are dropped only when they stand alone, so "Theater" and "Andromeda"
    // survive whole.
    QTest::newRow("articles") << "The Amazing Spider-Man"
                              << "amazingspiderman";
    QTest::newRow("accent and volume") << QStringLiteral("Caf\u00e9 Noir Vol. 2") << "cafenoir";
    QTest::newRow("and") << "Spider-Man and His Amazing Friends"
                         << "spidermanhisamazingfriends";
    QTest::newRow("words only whole") << "Theater Andromeda"
                                      << "theaterandromeda";
    // Full-width letters turn into plain ones, and "V2" counts as a volume ending just like "Vol.
    // 2" or "volume 12".
    QTest::newRow("full width") << QStringLiteral("\uff22\uff41\uff54\uff4d\uff41\uff4e V2") << "batman";
    QTest::newRow("volume word") << "X-Men volume 12 "
                                 << "xmen";
    // Marks on letters of another script stay: only Latin accents vanish.
    QTest::newRow("Greek keeps its marks") << QStringLiteral("\u1f08\u03b8\u03ae\u03bd\u03b1")
                                           << QStringLiteral("\u03b1\u0313\u03b8\u03b7\u0301\u03bd\u03b1");
    // Different series made of punctuation alone would all share this empty text.
    QTest::newRow("punctuation only") << "!!"
                                      << "";
}

void TestCblMatcher::letters()
{
    QFETCH(QString, series);
    QFETCH(QString, letters);
    QCOMPARE(seriesLetters(series), letters);
}

void TestCblMatcher::seriesKeysOfTiers()
{
    // Stands between series and volume in tier 4 keys. Without it, a series ending in digits could
    // run into the volume and look like another pair.
    const QChar us(0x1F);
    // Tier 1 changes only case and blanks; the volume ending stays part of the key until tier 2.
    QCOMPARE(seriesKeys(1, QStringLiteral("  Batman   Vol. 2 "), QString()), QStringList { "batman vol. 2" });
    QCOMPARE(seriesKeys(2, QStringLiteral("Batman Vol. 2"), QString()), QStringList { "batman" });
    // Two readings of one title: the bracketed year as the volume of "batman", and the whole title
    // as the series "batman2016" with the volume given separately, trimmed to "2011".
    QCOMPARE(seriesKeys(4, QStringLiteral("Batman (2016)"), QStringLiteral(" 2011 ")),
             (QStringList { QStringLiteral("batman") + us + "2016", QStringLiteral("batman2016") + us + "2011" }));
    // With no year in brackets and no volume there is no second half for a key, so tier 4 gives
    // none. Tier 5 does not exist and gives none either.
    QCOMPARE(seriesKeys(4, QStringLiteral("Batman"), QString()), QStringList());
    QCOMPARE(seriesKeys(5, QStringLiteral("Batman"), QString()), QStringList());
    // The year is the part after the last slash, or the whole text when there is no slash. An
    // empty year gives 0, meaning unknown.
    QCOMPARE(yearOfLibraryDate(QStringLiteral("1/5/2017")), 2017);
    QCOMPARE(yearOfLibraryDate(QStringLiteral("2017")), 2017);
    QCOMPARE(yearOfLibraryDate(QStringLiteral("1/5/")), 0);
}

void TestCblMatcher::closestSeries_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QStringList>("comics");
    QTest::newRow("number not in the library") << "Amazing Spider-Man"
                                               << "" << QStringList { "asm1" };
    QTest::newRow("tier 3") << "The Amazing Spider-man"
                            << "" << QStringList { "asm1" };
    QTest::newRow("both volumes") << "Hawkeye"
                                  << "" << QStringList { "hawk1", "hawk2" };
    // A volume narrows the result when some comic of the series has it. When none has, as with
    // 1999 in the next row, the whole series is returned rather than nothing.
    QTest::newRow("narrowed by volume") << "Hawkeye"
                                        << "2016" << QStringList { "hawk2" };
    QTest::newRow("a volume none has") << "Hawkeye"
                                       << "1999" << QStringList { "hawk1", "hawk2" };
    QTest::newRow("blank series") << " "
                                  << "" << QStringList();
    QTest::newRow("unknown series") << "Nowhere"
                                    << "" << QStringList();
}

void TestCblMatcher::closestSeries()
{
    QFETCH(QString, series);
    QFETCH(QString, volume);
    QFETCH(QStringList, comics);
    CblBook book;
    book.series = series;
    // No comic in the library has this number, so a result shows that the search goes by series
    // alone.
    book.number = QStringLiteral("999");
    book.volume = volume;
    QStringList titles;
    for (const CblLibraryComic &comic : m_matcher->closestSeries(book))
        titles.append(m_comicTitles.value(comic.id));
    QCOMPARE(titles, comics);
}

void TestCblMatcher::seriesSharingAKey_data()
{
    QTest::addColumn<int>("fillers");
    QTest::newRow("small library") << 0;
    // Large enough for the tables to be filled side by side.
    QTest::newRow("large library") << 25000;
}

// Series texts that differ but share a key meet in one list, in the order
// of the records, however the tables were filled.
void TestCblMatcher::seriesSharingAKey()
{
    QFETCH(int, fillers);
    QList<CblLibraryComic> comics;
    const auto add = [&comics](const QString &series, const QString &number) {
        CblLibraryComic comic;
        // Ids count from 1 in the order of adding, so comparing ids also checks the order.
        comic.id = quint64(comics.size() + 1);
        comic.series = series;
        comic.number = number;
        comics.append(comic);
    };
    // 25000 fillers make 500 series with 50 comics each, so the tables hold both many keys and
    // keys with many comics.
    for (int i = 0; i < fillers; ++i)
        add(QStringLiteral("Filler %1").arg(i % 500), QString::number(i));
    // The id of the first Batman: 1 in the small library, 25001 in the large one. The five comics
    // added next take first to first + 4.
    const quint64 first = quint64(comics.size() + 1);
    add(QStringLiteral("Batman"), QStringLiteral("1"));
    add(QStringLiteral("BATMAN"), QStringLiteral("01"));
    add(QStringLiteral("The Batman"), QStringLiteral("1"));
    add(QStringLiteral("Batman"), QStringLiteral("2"));
    add(QStringLiteral("batman "), QStringLiteral("1"));
    const CblMatcher matcher(comics, {});

    CblBook book;
    book.series = QStringLiteral("Batman");
    book.number = QStringLiteral("1");
    QList<quint64> ids;
    for (const CblCandidate &candidate : matcher.match(book).candidates)
        ids.append(std::get<CblLibraryComic>(candidate).id);
    // At tier 1 case, outer blanks and the zero in "01" do not matter, so three comics fit. "The
    // Batman" has another key there, and first + 3 has the number 2.
    QCOMPARE(ids, (QList<quint64> { first, first + 1, first + 4 }));
    ids.clear();
    for (const CblLibraryComic &comic : matcher.closestSeries(book))
        ids.append(comic.id);
    // Without the number, first + 3 joins the list. "The Batman" is still left out, because tier 1
    // already found something and the later tiers are not asked.
    QCOMPARE(ids, (QList<quint64> { first, first + 1, first + 3, first + 4 }));
    // Tier 3 leaves out "the": every Batman, still in order.
    book.series = QStringLiteral("Bat-Man");
    ids.clear();
    for (const CblLibraryComic &comic : matcher.closestSeries(book))
        ids.append(comic.id);
    // The hyphen keeps "Bat-Man" from meeting anything until tier 3, where the key is the letters
    // "batman".
    QCOMPARE(ids, (QList<quint64> { first, first + 1, first + 2, first + 3, first + 4 }));
}

void TestCblMatcher::loadsOnlyNamedRows()
{
    // Changes the shared library for this test; the series is written back further down. The
    // matcher built earlier is not used here.
    QVERIFY(MaintenanceFixtures::sql(m_library, "UPDATE comic_info SET series = '  ' WHERE title = 'decimal1'")
                    .isEmpty());
    // Has a number but neither a series nor an id, so it must not be loaded. The count compared
    // below therefore still equals the placeholders from initTestCase().
    QVERIFY(CblFixtures::addPlaceholder(m_library, "nameless", "", "3") != 0);
    CblFixtures::Connection connection(m_library);
    const auto comics = loadCblLibraryComics(connection.db);
    QVERIFY(comics);
    bool sawBlank = false;
    bool sawDeleted = false;
    for (const CblLibraryComic &comic : *comics) {
        // The flags show that the rows were met at all; otherwise the checks inside the loop could
        // be skipped without the test noticing.
        sawBlank = sawBlank || m_comicTitles.value(comic.id) == u"decimal1";
        if (m_comicTitles.value(comic.id) == u"paper1-gone") {
            sawDeleted = true;
            QVERIFY(!comic.hasFile);
            QVERIFY(comic.path.isEmpty());
        }
        if (m_comicTitles.value(comic.id) == u"asm1") {
            QVERIFY(comic.hasFile);
            // The path starts at the library's root with a slash, whereas the deleted comic above
            // has an empty path.
            QCOMPARE(comic.path, QStringLiteral("/asm1.cbz"));
            QCOMPARE(comic.date, QStringLiteral("1/3/1963"));
            QVERIFY(!comic.hash.isEmpty());
        }
    }
    // A blank-but-present series is still a series to COALESCE: it stays out
    // only when both are empty texts.
    QVERIFY(sawBlank);
    QVERIFY(sawDeleted);
    const auto placeholders = loadCblLibraryPlaceholders(connection.db);
    QVERIFY(placeholders);
    QCOMPARE(placeholders->size(), m_placeholderTitles.size());
    QVERIFY(MaintenanceFixtures::sql(m_library, "UPDATE comic_info SET series = 'Decimal' WHERE title = 'decimal1'")
                    .isEmpty());

    // A default database object has no connection. Both loaders must answer with an empty
    // optional, which differs from a library that merely has no rows.
    QSqlDatabase closed;
    QVERIFY(!loadCblLibraryComics(closed));
    QVERIFY(!loadCblLibraryPlaceholders(closed));
}

void TestCblMatcher::candidateMetaType()
{
    // Compares the exact type names known to Qt, so renaming a type or moving it into a namespace
    // shows up here instead of at run time in code that looks a type up by name.
    QCOMPARE(QByteArray(QMetaType::fromType<CblCandidate>().name()),
             QByteArray("std::variant<CblLibraryComic,CblLibraryPlaceholder>"));
    QCOMPARE(QByteArray(QMetaType::fromType<CblLibraryComic>().name()), QByteArray("CblLibraryComic"));
}

QTEST_GUILESS_MAIN(TestCblMatcher)
#include "tst_cblmatcher.moc"
