// The comic information object of the QML scenes over the three record
// cases: property values read through the meta-object (as QML reads them),
// writers that signal only on a change and only with a comic state, the
// list getters, the file size of the hash and the dashed titles.

#include "comics_views/comicinfoobject.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

namespace {

// Exactly 40 characters: the file size starts at the 41st character of a comic's hash, so the
// tests append digits to this prefix to choose a size.
const QString hash40 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// The numbers mostly differ, so a property that reads a neighbouring field shows up as a wrong
// value. Cover page, type and arc number share the value 1, so they can't be told apart from one
// another. Fields not set here, such as the last time opened, keep their defaults, and the tests
// rely on that for their null cases.
ComicInfo richInfo()
{
    ComicInfo info;
    info.id = 34;
    info.read = true;
    info.edited = true;
    // The five digits after the 40-character prefix are the size in decimal, so this comic counts
    // as 52430 bytes long.
    info.hash = hash40 + QStringLiteral("52430");
    info.rating = 4;
    info.hasBeenOpened = true;
    info.currentPage = 7;
    info.bookmark1 = 2;
    info.bookmark2 = 5;
    info.bookmark3 = 9;
    info.brightness = 10;
    info.contrast = 20;
    info.gamma = 30;
    info.coverPage = 1;
    info.numPages = 22;
    info.type = 1;
    info.added = 1700000000;
    info.title = QStringLiteral("Days of Future Past");
    info.number = QStringLiteral("141");
    info.series = QStringLiteral("X-Men");
    info.writer = QStringLiteral("Chris Claremont\n\nJohn Byrne");
    info.storyArc = QStringLiteral("Future Past");
    info.arcNumber = 1;
    info.arcCount = 2;
    info.tags = QStringLiteral("classic");
    return info;
}

// The comic's own id (12) differs from the id of its information (34) on purpose: the row that
// expects 34 for the id property proves which of the two the object reports.
ComicRecord comicRecord()
{
    ComicDB comic;
    comic.id = 12;
    comic.name = QStringLiteral("X-Men 141.cbz");
    comic.path = QStringLiteral("/Marvel/X-Men 141.cbz");
    comic.info = richInfo();
    return ComicRecordCase::Comic{comic};
}

// Title and series are cleared so that the text getters have to fall back to something else, first
// to the last known file name and, without one, to the number or a dash. The read flag is turned
// off so that writing true counts as a change in the writer test.
ComicRecord deletedRecord(bool withLastKnown = true)
{
    ComicInfo info = richInfo();
    info.title = QVariant();
    info.series = QVariant();
    info.read = false;
    ComicRecordCase::DeletedComic deleted{info, std::nullopt};
    // The pair holds the file name first and the path second. Without it the optional stays empty
    // and the record has no name to fall back to.
    if (withLastKnown)
        deleted.lastKnown = std::make_pair(QStringLiteral("Hush 01.cbr"), QStringLiteral("/DC/Hush 01.cbr"));
    return deleted;
}

// Sets just an id and three metadata fields. The cover page, page count and type stay unset and
// have to be read as null, while the reading state that a placeholder lacks reads as 0 or false.
ComicRecord placeholderRecord()
{
    Placeholder placeholder;
    placeholder.id = 5;
    placeholder.title = QStringLiteral("Batman");
    placeholder.number = QStringLiteral("406");
    placeholder.writer = QStringLiteral("Frank Miller");
    return ComicRecordCase::Placeholder{placeholder};
}

// Turns the name in a data row into a record, so that the tables can hold plain strings. A name
// that matches none of the three comparisons yields the placeholder, so a misspelt name does not
// fail here but runs the row against the wrong record. The bare comic is built in the texts test
// itself.
ComicRecord recordFor(const QString &which)
{
    if (which == QLatin1String("comic"))
        return comicRecord();
    if (which == QLatin1String("deleted"))
        return deletedRecord();
    if (which == QLatin1String("deleted without name"))
        return deletedRecord(false);
    return placeholderRecord();
}

} // namespace

class TestComicInfoObject : public QObject
{
    Q_OBJECT

private slots:
    // The names QML binds to, in their declared order.
    void propertiesAreTheScenesNames()
    {
        // The adjacent literals are joined before the split, so each piece but the last has to end
        // in a space; otherwise two names would run together. The order counts too: a new property
        // must be added here at the place where the class declares it.
        const QStringList expected = QStringLiteral(
                "id read edited hash rating hasBeenOpened currentPage bookmark1 bookmark2 bookmark3 brightness "
                "contrast gamma title coverPage numPages number isBis count volume storyArc arcNumber arcCount genere "
                "writer penciller inker colorist letterer coverArtist date publisher format color ageRating synopsis "
                "characters notes comicVineID lastTimeOpened coverSizeRatio originalCoverSize added type editor "
                "imprint teams locations series alternateSeries alternateNumber alternateCount languageISO "
                "seriesGroup mainCharacterOrTeam review tags imageFiltersJson lastTimeImageFiltersSet "
                "lastTimeCoverSet usesExternalCover lastTimeMetadataSet isFavorite available canSetReadState")
                                             .split(QLatin1Char(' '));
        const QMetaObject &meta = ComicInfoObject::staticMetaObject;
        QStringList names;
        QStringList writable;
        // Starting at the offset leaves out the properties inherited from QObject, such as
        // objectName, which would otherwise head the list.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            names << QLatin1String(property.name());
            if (property.isWritable()) {
                // A writable property without a change signal would leave QML bindings showing the
                // old value after a write. Those that can't be written must be marked constant
                // instead, since QML warns about bindings to properties that are neither constant
                // nor able to notify.
                QVERIFY2(property.hasNotifySignal(), property.name());
                writable << QLatin1String(property.name());
            } else {
                QVERIFY2(property.isConstant(), property.name());
            }
        }
        QCOMPARE(names, expected);
        // Adding a setter to any further property fails here until the list is extended, which is
        // the moment to give the writer test rows for it as well.
        QCOMPARE(writable, QStringList({ "read", "rating", "isFavorite" }));
    }

    // An empty QVariant as the expected value means that the field was never set, which is
    // different from 0: a placeholder's cover page reads as null, but its first bookmark as 0. The
    // favourite rows expect true for each record kind because the test passes that flag to the
    // constructor; it is not part of the record.
    void values_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        const ComicInfo info = richInfo();
        // The comic: its state and metadata.
        QTest::newRow("comic id") << "comic" << "id" << QVariant(qulonglong(34));
        QTest::newRow("comic read") << "comic" << "read" << QVariant(true);
        QTest::newRow("comic edited") << "comic" << "edited" << QVariant(true);
        QTest::newRow("comic hash") << "comic" << "hash" << QVariant(info.hash);
        QTest::newRow("comic rating") << "comic" << "rating" << QVariant(4);
        QTest::newRow("comic hasBeenOpened") << "comic" << "hasBeenOpened" << QVariant(true);
        QTest::newRow("comic currentPage") << "comic" << "currentPage" << QVariant(7);
        QTest::newRow("comic bookmark3") << "comic" << "bookmark3" << QVariant(9);
        QTest::newRow("comic gamma") << "comic" << "gamma" << QVariant(30);
        QTest::newRow("comic coverPage") << "comic" << "coverPage" << QVariant(1);
        QTest::newRow("comic numPages") << "comic" << "numPages" << QVariant(22);
        QTest::newRow("comic added") << "comic" << "added" << QVariant(1700000000);
        // The sample information never sets this field, so the null has to come through the
        // property unchanged and not as 0.
        QTest::newRow("comic lastTimeOpened (null)") << "comic" << "lastTimeOpened" << QVariant();
        QTest::newRow("comic title") << "comic" << "title" << QVariant(QStringLiteral("Days of Future Past"));
        QTest::newRow("comic number") << "comic" << "number" << QVariant(QStringLiteral("141"));
        QTest::newRow("comic arcCount") << "comic" << "arcCount" << QVariant(2);
        QTest::newRow("comic tags") << "comic" << "tags" << QVariant(QStringLiteral("classic"));
        QTest::newRow("comic isFavorite") << "comic" << "isFavorite" << QVariant(true);
        QTest::newRow("comic available") << "comic" << "available" << QVariant(true);
        QTest::newRow("comic canSetReadState") << "comic" << "canSetReadState" << QVariant(true);
        // A deleted comic keeps its state but is not available.
        QTest::newRow("deleted id") << "deleted" << "id" << QVariant(qulonglong(34));
        QTest::newRow("deleted rating") << "deleted" << "rating" << QVariant(4);
        QTest::newRow("deleted coverPage") << "deleted" << "coverPage" << QVariant(1);
        QTest::newRow("deleted title (none)") << "deleted" << "title" << QVariant();
        QTest::newRow("deleted storyArc") << "deleted" << "storyArc" << QVariant(QStringLiteral("Future Past"));
        QTest::newRow("deleted available") << "deleted" << "available" << QVariant(false);
        QTest::newRow("deleted canSetReadState") << "deleted" << "canSetReadState" << QVariant(true);
        // A placeholder has metadata only: the state reads as 0, false, empty.
        QTest::newRow("placeholder id") << "placeholder" << "id" << QVariant(qulonglong(0));
        QTest::newRow("placeholder read") << "placeholder" << "read" << QVariant(false);
        QTest::newRow("placeholder hash") << "placeholder" << "hash" << QVariant(QString());
        QTest::newRow("placeholder rating") << "placeholder" << "rating" << QVariant(0);
        QTest::newRow("placeholder currentPage") << "placeholder" << "currentPage" << QVariant(0);
        QTest::newRow("placeholder bookmark1") << "placeholder" << "bookmark1" << QVariant(0);
        QTest::newRow("placeholder brightness") << "placeholder" << "brightness" << QVariant(0);
        QTest::newRow("placeholder coverPage") << "placeholder" << "coverPage" << QVariant();
        QTest::newRow("placeholder numPages") << "placeholder" << "numPages" << QVariant();
        QTest::newRow("placeholder type") << "placeholder" << "type" << QVariant();
        QTest::newRow("placeholder title") << "placeholder" << "title" << QVariant(QStringLiteral("Batman"));
        QTest::newRow("placeholder number") << "placeholder" << "number" << QVariant(QStringLiteral("406"));
        QTest::newRow("placeholder writer") << "placeholder" << "writer" << QVariant(QStringLiteral("Frank Miller"));
        // Being a favourite does not depend on having a comic state, so a placeholder reports it
        // although its read flag and rating stay at their empty values.
        QTest::newRow("placeholder isFavorite") << "placeholder" << "isFavorite" << QVariant(true);
        QTest::newRow("placeholder available") << "placeholder" << "available" << QVariant(false);
        QTest::newRow("placeholder canSetReadState") << "placeholder" << "canSetReadState" << QVariant(false);
    }

    // The property is looked up by name at run time. An unknown name also gives an invalid
    // QVariant, so a misspelt name in a row that expects null would pass unnoticed; the names
    // themselves are pinned by the test of the property list.
    void values()
    {
        QFETCH(QString, record);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        // The second argument is the favourite flag, which the isFavorite rows read back.
        ComicInfoObject object(recordFor(record), true, nullptr);
        QCOMPARE(object.property(property.toLatin1().constData()), expected);
    }

    // What the QML engine creates for the registered type.
    void defaultObjectIsAnAvailableEmptyComic()
    {
        // An empty comic is not the same as zeroed state: it starts on page 1 and its unset
        // bookmarks are -1, whereas a placeholder reports 0 for both. With neither title nor file
        // name the text is a dash.
        ComicInfoObject object;
        QCOMPARE(object.available(), true);
        QCOMPARE(object.canSetReadState(), true);
        QCOMPARE(object.isFavorite(), false);
        QCOMPARE(object.id(), qulonglong(0));
        QCOMPARE(object.currentPage(), 1);
        QCOMPARE(object.bookmark1(), -1);
        QCOMPARE(object.fileName(), QString());
        QCOMPARE(object.getTitleOrFileName(), QStringLiteral("-"));
        QCOMPARE(object.getFileSize(), qulonglong(0));
    }

    // Whether a row is a change depends on the starting record: the comic is read and rated 4, the
    // deleted comic is unread and rated 4, and the favourite flag starts as false. Writing true to
    // the read flag is therefore a change for the deleted comic but not for the comic.
    void writers_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<QVariant>("after");

        QTest::newRow("comic read, same value") << "comic" << "read" << QVariant(true) << false << QVariant(true);
        QTest::newRow("comic read, changed") << "comic" << "read" << QVariant(false) << true << QVariant(false);
        QTest::newRow("comic rating, same value") << "comic" << "rating" << QVariant(4) << false << QVariant(4);
        QTest::newRow("comic rating, changed") << "comic" << "rating" << QVariant(2) << true << QVariant(2);
        QTest::newRow("comic favourite, same value") << "comic" << "isFavorite" << QVariant(false) << false
                                                     << QVariant(false);
        QTest::newRow("comic favourite, changed") << "comic" << "isFavorite" << QVariant(true) << true
                                                  << QVariant(true);
        QTest::newRow("deleted read, changed") << "deleted" << "read" << QVariant(true) << true << QVariant(true);
        QTest::newRow("deleted rating, changed") << "deleted" << "rating" << QVariant(5) << true << QVariant(5);
        // A refused write has to leave the value as it was and stay silent, or a scene would
        // redraw for a change that did not happen.
        QTest::newRow("placeholder read is refused") << "placeholder" << "read" << QVariant(true) << false
                                                     << QVariant(false);
        QTest::newRow("placeholder rating is refused") << "placeholder" << "rating" << QVariant(3) << false
                                                       << QVariant(0);
        QTest::newRow("placeholder favourite, changed") << "placeholder" << "isFavorite" << QVariant(true) << true
                                                        << QVariant(true);
    }

    void writers()
    {
        QFETCH(QString, record);
        QFETCH(QString, property);
        QFETCH(QVariant, written);
        QFETCH(bool, emitted);
        QFETCH(QVariant, after);

        // The flag starts as false here, unlike in the test of the property values, so that
        // writing false is the row without a change and writing true the one with it.
        ComicInfoObject object(recordFor(record), false, nullptr);
        // All three signals are watched in each row, before the write, so that a setter which
        // emits another property's signal is caught as well.
        QSignalSpy read(&object, &ComicInfoObject::readChanged);
        QSignalSpy rating(&object, &ComicInfoObject::ratingChanged);
        QSignalSpy favorite(&object, &ComicInfoObject::favoriteChanged);
        // This succeeds as long as the property exists, is writable and takes the value's type,
        // even if the setter then ignores the value. The refusal for a placeholder is proved by
        // the value read back and the signal counts.
        QVERIFY(object.setProperty(property.toLatin1().constData(), written));
        QCOMPARE(object.property(property.toLatin1().constData()), after);
        // For a changed rating this gives counts of 0, 1 and 0 for read, rating and favourite; for
        // an unchanged one all three stay 0.
        const int expected = emitted ? 1 : 0;
        QCOMPARE(read.size(), property == QLatin1String("read") ? expected : 0);
        QCOMPARE(rating.size(), property == QLatin1String("rating") ? expected : 0);
        QCOMPARE(favorite.size(), property == QLatin1String("isFavorite") ? expected : 0);
        // Only the object's copy changes.
        if (emitted && property != QLatin1String("isFavorite")) {
            // Looks into the record that the object hands out, not at the property, to see that
            // the write reached the stored state. The favourite flag is left out because the
            // record does not hold it. Placeholder rows for read and rating emit nothing, so the
            // second branch can count on a deleted comic; std::get would throw for any other case.
            const ComicInfo *state = nullptr;
            if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&object.record()))
                state = &comic->comic.info;
            else
                state = &std::get<ComicRecordCase::DeletedComic>(object.record()).info;
            QCOMPARE(property == QLatin1String("read") ? QVariant(state->read) : QVariant(state->rating), after);
        }
    }

    // The text is cut at each line break and empty parts are kept, so two breaks in a row give
    // three entries, the middle one empty. A scene that wants to hide blank names has to do so
    // itself.
    void listGetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Empty text means no names at all, whereas a plain split of it would give a list with one
        // empty name.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one name") << "Frank Miller" << QStringList({ "Frank Miller" });
        QTest::newRow("an empty line between two names")
                << "Chris Claremont\n\nJohn Byrne" << QStringList({ "Chris Claremont", "", "John Byrne" });
        QTest::newRow("a trailing line break") << "Chris Claremont\n" << QStringList({ "Chris Claremont", "" });
        QTest::newRow("no trimming") << " a \n b" << QStringList({ " a ", " b" });
    }

    // Every getter reads its own field, splitting the same way.
    void listGetters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        using Getter = QStringList (ComicInfoObject::*)() const;
        // Pairs a field with the getter that must read it. A new list getter is covered by adding
        // its pair here; both the filling and the checking go through this list.
        const QList<std::pair<QVariant DescriptiveComicMetadata::*, Getter>> getters{
            { &DescriptiveComicMetadata::writer, &ComicInfoObject::getWriters },
            { &DescriptiveComicMetadata::penciller, &ComicInfoObject::getPencillers },
            { &DescriptiveComicMetadata::inker, &ComicInfoObject::getInkers },
            { &DescriptiveComicMetadata::colorist, &ComicInfoObject::getColorists },
            { &DescriptiveComicMetadata::letterer, &ComicInfoObject::getLetterers },
            { &DescriptiveComicMetadata::coverArtist, &ComicInfoObject::getCoverArtists },
            { &DescriptiveComicMetadata::editor, &ComicInfoObject::getEditors },
            { &DescriptiveComicMetadata::imprint, &ComicInfoObject::getImprint },
            { &DescriptiveComicMetadata::characters, &ComicInfoObject::getCharacters },
            { &DescriptiveComicMetadata::teams, &ComicInfoObject::getTeams },
            { &DescriptiveComicMetadata::locations, &ComicInfoObject::getLocations },
            { &DescriptiveComicMetadata::tags, &ComicInfoObject::getTags },
        };
        for (const auto &[field, getter] : getters) {
            for (const QString &which : { QStringLiteral("comic"), QStringLiteral("placeholder") }) {
                ComicRecord record = recordFor(which);
                // The comic's information and the placeholder share this base, so a single member
                // pointer reaches the same field in either of them.
                DescriptiveComicMetadata *metadata = nullptr;
                if (auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
                    metadata = &comic->comic.info;
                else
                    metadata = &std::get<ComicRecordCase::Placeholder>(record).placeholder;
                // Fills all the listed fields first, then overwrites the one under test. The order
                // matters: a getter that reads the wrong field returns the single entry "other"
                // and fails, where an empty field could have matched the empty row.
                for (auto other : getters)
                    metadata->*(other.first) = QStringLiteral("other");
                metadata->*field = text;
                ComicInfoObject object(record, false, nullptr);
                // The inner parentheses are required, because a call binds more tightly than the
                // member pointer operator.
                QCOMPARE((object.*getter)(), expected);
            }
        }
    }

    // Whatever follows the 40th character must be a decimal number as a whole: "12ab" gives 0 and
    // not 12. A hash with nothing after the prefix, or one shorter than the prefix, also gives 0
    // instead of failing.
    void fileSize_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<qulonglong>("expected");
        QTest::newRow("digits and size") << "comic" << hash40 + "52430" << qulonglong(52430);
        QTest::newRow("exactly 40 characters") << "comic" << hash40 << qulonglong(0);
        QTest::newRow("shorter than 40") << "comic" << "abc" << qulonglong(0);
        QTest::newRow("not a decimal size") << "comic" << hash40 + "12ab" << qulonglong(0);
        QTest::newRow("deleted comic") << "deleted" << hash40 + "7" << qulonglong(7);
        QTest::newRow("placeholder") << "placeholder" << QString() << qulonglong(0);
    }

    void fileSize()
    {
        QFETCH(QString, record);
        QFETCH(QString, hash);
        QFETCH(qulonglong, expected);
        ComicRecord value = recordFor(record);
        // The hash belongs to the comic state, so it is replaced for comics and deleted comics
        // alike. A placeholder matches neither branch and is passed on unchanged, with no hash to
        // read a size from.
        if (auto *comic = std::get_if<ComicRecordCase::Comic>(&value))
            comic->comic.info.hash = hash;
        else if (auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&value))
            deleted->info.hash = hash;
        QCOMPARE(ComicInfoObject(value, false, nullptr).getFileSize(), expected);
    }

    // The texts build on one another. Number 141 with its title gives "#141 - Days of Future
    // Past", the information title adds the series in parentheses, and arc 1 of 2 becomes "(1/2)
    // Future Past". The type text is taken from the information's own method, so these rows check
    // that the object passes it on, not how it is worded.
    void texts_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("titleOrFileName");
        QTest::addColumn<QString>("titleIncludingNumber");
        QTest::addColumn<QString>("infoTitle");
        QTest::addColumn<QString>("storyArc");
        QTest::addColumn<QString>("typeString");

        QTest::newRow("comic") << "comic" << "Days of Future Past" << "#141 - Days of Future Past"
                               << "#141 - Days of Future Past (X-Men)" << "(1/2) Future Past"
                               << richInfo().getTypeString();
        // The file name takes the place of the whole numbered title: the record still has number
        // 141, yet no "#141" is put in front of the name.
        QTest::newRow("deleted comic falls back to its last known name")
                << "deleted" << "Hush 01.cbr" << "Hush 01.cbr" << "Hush 01.cbr" << "(1/2) Future Past"
                << richInfo().getTypeString();
        // With no file name either, the plain title falls to a dash, but the texts with a number
        // still have "#141" to show and use it alone.
        QTest::newRow("deleted comic without a name") << "deleted without name" << "-" << "#141" << "#141"
                                                      << "(1/2) Future Past" << richInfo().getTypeString();
        // No series is set, so the information title ends without parentheses. The type text is
        // empty here, while a comic with no type gives "Null" in the row below.
        QTest::newRow("placeholder") << "placeholder" << "Batman" << "#406 - Batman" << "#406 - Batman" << ""
                                     << "";
        QTest::newRow("nothing to show") << "bare comic" << "-" << "-" << "-" << "" << "Null";
    }

    // The bare comic is a default-constructed one, without title, number or path, and is made here
    // because the shared lookup would return the placeholder for that name.
    void texts()
    {
        QFETCH(QString, record);
        ComicRecord value;
        if (record == QLatin1String("bare comic"))
            value = ComicRecordCase::Comic{ComicDB()};
        else
            value = recordFor(record);
        ComicInfoObject object(value, false, nullptr);
        QTEST(object.getTitleOrFileName(), "titleOrFileName");
        QTEST(object.getTitleIncludingNumber(), "titleIncludingNumber");
        QTEST(object.getInfoTitle(), "infoTitle");
        QTEST(object.getStoryArcInfoString(), "storyArc");
        QTEST(object.getTypeString(), "typeString");
        // None of the records sets an alternate series, so the text has to be empty for all of
        // them, with no stray brackets or separators.
        QCOMPARE(object.getAlternateSeriesString(), QString());
    }

    // The comic's file name comes from its path, as the views show it.
    void fileNameOfEachCase()
    {
        // The deleted comic's name is the first half of its last known pair, and without that pair
        // the name is empty. The dash belongs to the title getter and does not appear here.
        QCOMPARE(ComicInfoObject(comicRecord(), false, nullptr).fileName(), QStringLiteral("X-Men 141.cbz"));
        QCOMPARE(ComicInfoObject(deletedRecord(), false, nullptr).fileName(), QStringLiteral("Hush 01.cbr"));
        QCOMPARE(ComicInfoObject(deletedRecord(false), false, nullptr).fileName(), QString());
        QCOMPARE(ComicInfoObject(placeholderRecord(), false, nullptr).fileName(), QString());
    }
};

// No windows or widgets are used, so a core application is enough and the test runs without a
// display. The moc file has to be included at the end because the class with Q_OBJECT is defined
// in this source file.
QTEST_GUILESS_MAIN(TestComicInfoObject)
#include "tst_comicinfoobject.moc"
