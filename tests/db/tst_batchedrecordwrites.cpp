// The statements a save over many records reuses: the metadata writer keeps
// one prepared statement per set of columns, and the record check answers for
// every kind of record by the rule of DBHelper::reloadComicRecord.

#include "tst_dbhelper_fixture.h"

#include "db/comicrecordcheck.h"
#include "db/metadataupdatewriter.h"

#include <QTest>

using DBHelperTest::Library;

namespace {

DescriptiveComicMetadataUpdate edit(std::initializer_list<std::pair<MetadataField, QVariant>> fields)
{
    DescriptiveComicMetadataUpdate update;
    for (const auto &[field, value] : fields)
        update.setField(field, value);
    return update;
}

} // namespace

class TestBatchedRecordWrites : public QObject
{
    Q_OBJECT

private slots:
    // Edits of different columns on one writer, each after the other and
    // back again: a statement reused for the wrong columns or with a value
    // left bound from the row before shows in the stored rows.
    void writerReusesStatementsPerColumns()
    {
        Library library;
        const quint64 a = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
        const quint64 b = library.comicInfoIdOf(library.addComic(1, QStringLiteral("b.cbz"), 2));
        const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET edited = 0")));
        {
            MetadataUpdateWriter writer(library.db());
            QVERIFY(writer.updateComic(a, edit({ { MetadataField::Series, QStringLiteral("S1") } })));
            QVERIFY(writer.updateComic(b,
                                       edit({ { MetadataField::Series, QStringLiteral("S2") },
                                              { MetadataField::Title, QStringLiteral("T2") } })));
            QVERIFY(writer.updateComic(a, edit({ { MetadataField::Title, QStringLiteral("T1") } })));
            QVERIFY(writer.updateComic(b, edit({ { MetadataField::Series, QVariant() } })));
            QVERIFY(writer.updatePlaceholder(placeholder, edit({ { MetadataField::Series, QStringLiteral("S3") } })));
            QVERIFY(writer.updateComic(a, DescriptiveComicMetadataUpdate()));
        }
        const auto row = [&library](quint64 id) {
            return library
                    .scalar(QStringLiteral("SELECT ifnull(series, '-') || ' ' || ifnull(title, '-') || ' ' || edited "
                                           "FROM comic_info WHERE id = %1")
                                    .arg(id))
                    .toString();
        };
        QCOMPARE(row(a), QStringLiteral("S1 T1 1"));
        QCOMPARE(row(b), QStringLiteral("- T2 1"));
        QCOMPARE(library.scalar(QStringLiteral("SELECT series FROM placeholder WHERE id = %1").arg(placeholder)),
                 QVariant(QStringLiteral("S3")));
        // The placeholder's series went to the placeholder only.
        QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_info WHERE series = 'S3'")).toInt(), 0);
    }

    void writerReportsAFailedStatement()
    {
        Library library;
        const quint64 a = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
        QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refusing BEFORE UPDATE ON comic_info BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END")));
        MetadataUpdateWriter writer(library.db());
        const DescriptiveComicMetadataUpdate series = edit({ { MetadataField::Series, QStringLiteral("S") } });
        QVERIFY(!writer.updateComic(a, series));
        // The same statement again, still refused, still reported.
        QVERIFY(!writer.updateComic(a, series));
        QVERIFY(library.scalar(QStringLiteral("SELECT series FROM comic_info WHERE id = %1").arg(a)).isNull());
    }

    // Records checked one after the other on one check, the same kind again
    // after another kind, as a save over a mixed selection does.
    void checkAnswersForEveryKind()
    {
        Library library;
        const quint64 kept = library.addComic(1, QStringLiteral("a.cbz"), 1);
        const quint64 relinked = library.addComic(1, QStringLiteral("b.cbz"), 2);
        const quint64 removed = library.addComic(1, QStringLiteral("c.cbz"), 3);
        const auto comicRecord = [&library](quint64 id) {
            bool found = false;
            return ComicRecord(ComicRecordCase::Comic { DBHelper::loadComic(id, library.db(), found) });
        };
        const ComicRecord keptRecord = comicRecord(kept);
        const ComicRecord relinkedRecord = comicRecord(relinked);
        const ComicRecord removedRecord = comicRecord(removed);
        const ComicInfo removedInfo = std::get<ComicRecordCase::Comic>(removedRecord).comic.info;
        const ComicRecord deletedRecord = ComicRecordCase::DeletedComic { removedInfo, std::nullopt };

        Placeholder withKey;
        withKey.id = library.addPlaceholder(QStringLiteral("P"), QStringLiteral("key"));
        Placeholder withoutKey;
        // Read with a key it no longer has: the stored state counts.
        withoutKey.coverKey = QStringLiteral("stale");
        withoutKey.id = library.addPlaceholder(QStringLiteral("Q"));
        Placeholder gone;
        gone.id = library.addPlaceholder(QStringLiteral("R"));

        QVERIFY(library.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('other')")));
        QVERIFY(library.exec(QStringLiteral("UPDATE comic SET comicInfoId = (SELECT id FROM comic_info WHERE hash = "
                                            "'other') WHERE id = %1")
                                     .arg(relinked)));
        QVERIFY(library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(removed)));
        QVERIFY(library.exec(QStringLiteral("DELETE FROM placeholder WHERE id = %1").arg(gone.id)));

        ComicRecordCheck check(library.db());
        QVERIFY(check.check(keptRecord));
        QVERIFY(!check.check(relinkedRecord));
        QVERIFY(!check.check(removedRecord));
        QVERIFY(check.check(keptRecord));
        // The comic row went, its information stayed: a deleted comic.
        QVERIFY(check.check(deletedRecord));
        const auto keyed = check.check(ComicRecordCase::Placeholder { withKey });
        QVERIFY(keyed);
        QCOMPARE(keyed->placeholderCoverKey, std::optional<QString>(QStringLiteral("key")));
        const auto unkeyed = check.check(ComicRecordCase::Placeholder { withoutKey });
        QVERIFY(unkeyed);
        QVERIFY(!unkeyed->placeholderCoverKey);
        QVERIFY(!check.check(ComicRecordCase::Placeholder { gone }));
        QVERIFY(library.exec(QStringLiteral("DELETE FROM comic_info WHERE id = %1").arg(removedInfo.id)));
        QVERIFY(!check.check(deletedRecord));

        // The same answers as a reload gives.
        for (const ComicRecord &record : { keptRecord, relinkedRecord, removedRecord, deletedRecord })
            QCOMPARE(check.check(record).has_value(), DBHelper::reloadComicRecord(record, library.db()).has_value());
    }
};

QTEST_MAIN(TestBatchedRecordWrites)
#include "tst_batchedrecordwrites.moc"
