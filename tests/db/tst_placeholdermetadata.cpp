/*
 * Runs fillMissingFromPlaceholder() on one metadata field at a time, then on two whole records.
 * The result is an update object that lists the fields to fill, and a comic takes them on when
 * applyTo() is called with it.
 */
#include "db/placeholdermetadata.h"

#include "db/comicinfo.h"
#include "db/placeholder.h"

#include <QTest>

class TestPlaceholderMetadata : public QObject
{
    Q_OBJECT

private slots:
    // Null, empty and whitespace-only text count as missing in the comic, and null or blank text
    // counts as nothing to offer from the placeholder.
    void fillsWhatTheComicLacks_data()
    {
        QTest::addColumn<QVariant>("comicValue");
        QTest::addColumn<QVariant>("placeholderValue");
        QTest::addColumn<bool>("filled");
        QTest::newRow("null from text") << QVariant() << QVariant("P") << true;
        QTest::newRow("empty from text") << QVariant("") << QVariant("P") << true;
        QTest::newRow("blank from text") << QVariant(" \t\n") << QVariant("P") << true;
        QTest::newRow("null from number") << QVariant() << QVariant(3) << true;
        QTest::newRow("null from false") << QVariant() << QVariant(false) << true;
        QTest::newRow("own text kept") << QVariant("C") << QVariant("P") << false;
        // Zero is a value, not a gap: 0 stays although 5 is offered, just as false above is worth
        // filling in.
        QTest::newRow("own number kept") << QVariant(0) << QVariant(5) << false;
        QTest::newRow("nothing offered") << QVariant() << QVariant() << false;
        QTest::newRow("blank offered") << QVariant() << QVariant("  ") << false;
    }
    void fillsWhatTheComicLacks()
    {
        QFETCH(QVariant, comicValue);
        QFETCH(QVariant, placeholderValue);
        QFETCH(bool, filled);
        // Every one of the 37 fields behaves alike.
        for (const MetadataColumn &row : metadataColumnTable()) {
            // Fresh records for each field, so a value set for an earlier row cannot raise the
            // count checked below.
            ComicInfo comic;
            Placeholder placeholder;
            comic.field(row.field) = comicValue;
            placeholder.field(row.field) = placeholderValue;
            const DescriptiveComicMetadataUpdate update = fillMissingFromPlaceholder(comic, placeholder);
            QVERIFY2(update.isSet(row.field) == filled, qPrintable(row.column));
            // Exactly one changed field also proves that no neighbouring field was set by mistake.
            QCOMPARE(update.changedFields().count(), filled ? 1u : 0u);
            if (filled)
                QCOMPARE(update.value(row.field), placeholderValue);
        }
    }

    void wholeRecords()
    {
        ComicInfo comic;
        comic.title = QStringLiteral("Own title");
        comic.number = QStringLiteral(" ");
        comic.tags = QStringLiteral("mine");
        Placeholder placeholder;
        placeholder.title = QStringLiteral("Other title");
        placeholder.number = QStringLiteral("7");
        placeholder.series = QStringLiteral("Series");
        placeholder.tags = QStringLiteral("theirs");
        placeholder.comicVineID = QStringLiteral("123");

        const DescriptiveComicMetadataUpdate update = fillMissingFromPlaceholder(comic, placeholder);
        // The order is that of the column table, not of the lines above: number is row 1,
        // comicVineID row 23, series comes later. The comic's own title and tags keep those two
        // out.
        QCOMPARE(update.assignments(), QStringList({ "number = :number", "comicVineID = :comicVineID", "series = :series" }));

        // Applied to a copy, which then has a value wherever the placeholder offers one, so that a
        // second fill has nothing to do.
        ComicInfo after = comic;
        update.applyTo(after);
        QCOMPARE(after.title.toString(), QStringLiteral("Own title"));
        QCOMPARE(after.number.toString(), QStringLiteral("7"));
        QCOMPARE(after.series.toString(), QStringLiteral("Series"));
        QCOMPARE(after.tags.toString(), QStringLiteral("mine"));

        // Nothing to give: an empty update.
        QVERIFY(fillMissingFromPlaceholder(after, placeholder).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlaceholderMetadata)
#include "tst_placeholdermetadata.moc"
