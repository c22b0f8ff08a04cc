// The result models of the scraper's pages: the volumes of a search, the
// issues of a volume, and the user's comics as the line-up page arranges
// them; and the name a comic record is shown by.

#include "comic_vine/localcomiclistmodel.h"
#include "comic_vine/volumecomicsmodel.h"
#include "comic_vine/volumesmodel.h"

#include "db/comicitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds one element of a search reply. An empty count becomes a JSON null instead of 0, while
// publisher, deck and id are filled whatever the other arguments hold. The deck is made from the
// id, so id 43271 gives "Deck 43271" and a test can tell whose deck it reads.
QJsonObject volume(const QString &name, const QString &year, const QString &count, const QString &cover, int id)
{
    return QJsonObject {
        { QStringLiteral("name"), name },
        { QStringLiteral("start_year"), year },
        { QStringLiteral("count_of_issues"), count.isEmpty() ? QJsonValue() : QJsonValue(count.toInt()) },
        { QStringLiteral("publisher"), QJsonObject { { QStringLiteral("name"), QStringLiteral("Image") } } },
        { QStringLiteral("image"), QJsonObject { { QStringLiteral("medium_url"), cover } } },
        { QStringLiteral("deck"), QStringLiteral("Deck %1").arg(id) },
        { QStringLiteral("id"), id }
    };
}

// Wraps the elements in the reply envelope and returns it as the compact text the models load.
// With no total, the key is left out altogether, which is a different case from a total of 0.
QString listReply(const QJsonArray &results, std::optional<int> total)
{
    QJsonObject reply { { QStringLiteral("error"), QStringLiteral("OK") },
                        { QStringLiteral("status_code"), 1 },
                        { QStringLiteral("results"), results } };
    if (total)
        reply.insert(QStringLiteral("number_of_total_results"), *total);
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// The path ends in the same name that the record carries, so either source gives the same file
// name here; recordFileNames() is where the two differ. The id is hashed from the name, so equal
// names give equal ids.
ComicRecord comic(const QString &name)
{
    ComicDB db;
    db.id = qHash(name);
    db.name = name;
    db.path = QStringLiteral("/Saga/") + name;
    return ComicRecordCase::Comic { db };
}

// Reads the list through the model's public interface, top to bottom. A row without display data
// comes out as an empty string, because an invalid QVariant converts to one; this is how blank
// rows appear in the expected lists.
QStringList names(const LocalComicListModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.data(model.index(row, 0), Qt::DisplayRole).toString());
    return shown;
}

// Both ends are inclusive. With first greater than last the loop doesn't run and the list is
// empty, which localMoves() uses for the case of no selection.
QList<QModelIndex> rows(const LocalComicListModel &model, int first, int last)
{
    QList<QModelIndex> indexes;
    for (int row = first; row <= last; ++row)
        indexes.append(model.index(row, 0));
    return indexes;
}

// The model belongs to the parent passed in, so callers keep a local QObject as owner and never
// delete the model themselves.
LocalComicListModel *fiveComics(QObject *parent)
{
    auto *model = new LocalComicListModel(parent);
    model->load({ comic(QStringLiteral("0.cbz")), comic(QStringLiteral("1.cbz")), comic(QStringLiteral("2.cbz")),
                  comic(QStringLiteral("3.cbz")), comic(QStringLiteral("4.cbz")) });
    return model;
}

} // namespace

// Qt Test finds the private slots by name and runs them in order of declaration. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row, so the
// two names must change together.
class TestComicVineModels : public QObject
{
    Q_OBJECT

private slots:
    void volumesTakeAtMostTheTotal_data();
    void volumesTakeAtMostTheTotal();
    void volumesShowNumbersAndHeaders();
    void issuesInNaturalOrderWithBlankRows();
    void localMoves_data();
    void localMoves();
    void removeThenRestore();
    void recordFileNames_data();
    void recordFileNames();
};

void TestComicVineModels::volumesTakeAtMostTheTotal_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("names");

    const QJsonObject a = volume(QStringLiteral("A"), QStringLiteral("2001"), QStringLiteral("3"),
                                 QStringLiteral("http://x/a.jpg"), 1);
    const QJsonObject b = volume(QStringLiteral("B"), QStringLiteral("2002"), QStringLiteral("4"),
                                 QStringLiteral("http://x/b.jpg"), 2);
    const QJsonObject c = volume(QStringLiteral("C"), QStringLiteral("2003"), QStringLiteral("5"),
                                 QStringLiteral("http://x/c.jpg"), 3);
    // Name, year, count and cover are empty here, but the element still has a publisher, a deck
    // and an id.
    const QJsonObject empty = volume(QString(), QString(), QString(), QString(), 4);

    QTest::newRow("two of three") << listReply({ a, b, c }, 2) << QStringList { "A", "B" };
    // The total limits the elements looked at, not the rows produced: with a total of 2, the empty
    // element and A are taken, the empty one gives no row, and B is already past the limit.
    QTest::newRow("an empty element uses up a place") << listReply({ empty, a, b }, 2) << QStringList { "A" };
    // A missing total counts as nothing to take, even though the results hold two volumes.
    QTest::newRow("no total, no rows") << listReply({ a, b }, std::nullopt) << QStringList {};
    QTest::newRow("not JSON") << QStringLiteral("<html/>") << QStringList {};
}

void TestComicVineModels::volumesTakeAtMostTheTotal()
{
    QFETCH(QString, json);
    QFETCH(QStringList, names);
    VolumesModel model;
    model.load(json);
    QCOMPARE(model.rowCount(), names.size());
    // A model without rows reports no columns either.
    QCOMPARE(model.columnCount(), names.isEmpty() ? 0 : 4);
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(model.data(model.index(row, VolumesModel::SeriesName), Qt::DisplayRole).toString(), names[row]);
    // The row just past the end must give an invalid index; for the empty cases that is row 0.
    QVERIFY(!model.index(names.size(), 0).isValid());
}

void TestComicVineModels::volumesShowNumbersAndHeaders()
{
    VolumesModel model;
    QJsonObject odd = volume(QStringLiteral("Saga"), QStringLiteral("about 2012"), QStringLiteral("54"),
                             QStringLiteral("http://x/s.jpg"), 43271);
    model.load(listReply({ odd }, 1));
    // The start year "about 2012" is not a plain number, so the year is shown as 0 and no digits
    // are picked out of the text.
    QCOMPARE(model.data(model.index(0, VolumesModel::Year), Qt::DisplayRole), QVariant(0));
    QCOMPARE(model.data(model.index(0, VolumesModel::NumIssues), Qt::DisplayRole), QVariant(54));
    QCOMPARE(model.data(model.index(0, VolumesModel::Publisher), Qt::DisplayRole).toString(), QStringLiteral("Image"));
    QCOMPARE(model.getCoverURL(0), QStringLiteral("http://x/s.jpg"));
    // The id is a number in the JSON but is handed out as a string.
    QCOMPARE(model.getVolumeId(0), QStringLiteral("43271"));
    QCOMPARE(model.getDeck(0), QStringLiteral("Deck 43271"));
    // Only row 0 exists, so asking for row 5 must yield an empty string.
    QCOMPARE(model.getVolumeId(5), QString());
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("series"));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("issues"));
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // The year column is aligned right, and the publisher in column 3 left.
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.parent(model.index(0, 0)).isValid());
}

void TestComicVineModels::issuesInNaturalOrderWithBlankRows()
{
    QJsonArray issues;
    // The order is shuffled on purpose, and "10" tells natural order from text order: sorting as
    // text would give 1, 10, 2, 3, 4.
    for (const char *number : { "10", "2", "1", "3", "4" }) {
        QJsonObject issue {
            { QStringLiteral("issue_number"), QString::fromLatin1(number) },
            { QStringLiteral("id"), QString::fromLatin1(number).toInt() * 100 },
            { QStringLiteral("image"),
              QJsonObject { { QStringLiteral("medium_url"), QStringLiteral("http://x/%1.jpg").arg(number) } } }
        };
        // Issue 2 gets no name at all, which exercises the title shown in its place.
        if (QByteArray(number) != "2")
            issue.insert(QStringLiteral("name"), QStringLiteral("Issue %1").arg(number));
        issues.append(issue);
    }
    VolumeComicsModel model;
    model.load(listReply(issues, 5));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 2);
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers.append(model.data(model.index(row, 0), Qt::DisplayRole).toString());
    QCOMPARE(numbers, (QStringList { "1", "2", "3", "4", "10" }));
    // Issue 2 is at row 1 after sorting, and its missing name shows as a dash.
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("-"));
    // Ids are the issue number times 100, so 1000 at row 4 proves that the id moved with issue 10,
    // which came first in the reply.
    QCOMPARE(model.getComicId(4), QStringLiteral("1000"));
    QCOMPARE(model.getCoverURL(4), QStringLiteral("http://x/10.jpg"));
    // The issue's JSON is parsed again and one field compared, so the test doesn't depend on key
    // order or spacing.
    QCOMPARE(QJsonDocument::fromJson(model.getIssueJson(4).toUtf8()).object().value(QStringLiteral("name")).toString(),
             QStringLiteral("Issue 10"));

    // Five issues and three blank rows make eight. Row 7 is a blank one: its index is valid, but
    // it has no display data and an empty id.
    model.addExtraRows(3);
    QCOMPARE(model.rowCount(), 8);
    QVERIFY(model.index(7, 1).isValid());
    QVERIFY(!model.data(model.index(7, 0), Qt::DisplayRole).isValid());
    QCOMPARE(model.getComicId(7), QString());
    // The number of blank rows is replaced, not added to: 5 + 1 gives 6, not 9.
    model.addExtraRows(1);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("issue"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("title"));
}

void TestComicVineModels::localMoves_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("order");

    const QStringList unchanged { "0.cbz", "1.cbz", "2.cbz", "3.cbz", "4.cbz" };
    QTest::newRow("top row up") << true << 0 << 0 << unchanged;
    QTest::newRow("bottom row down") << false << 4 << 4 << unchanged;
    // The selected rows move as a block by one place, so the row above, 1.cbz, ends up below both
    // of them.
    QTest::newRow("rows 2..3 up") << true << 2 << 3 << QStringList { "0.cbz", "2.cbz", "3.cbz", "1.cbz", "4.cbz" };
    QTest::newRow("rows 2..3 down") << false << 2 << 3 << QStringList { "0.cbz", "1.cbz", "4.cbz", "2.cbz", "3.cbz" };
    // Last is below first, so rows() returns an empty selection.
    QTest::newRow("no selection") << true << 1 << 0 << unchanged;
}

void TestComicVineModels::localMoves()
{
    QFETCH(bool, up);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, order);

    QObject owner;
    LocalComicListModel *model = fiveComics(&owner);
    // The spy has to exist before the move, since it records only signals emitted after its
    // construction.
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    if (up)
        model->moveSelectionUp(rows(*model, first, last));
    else
        model->moveSelectionDown(rows(*model, first, last));
    QCOMPARE(names(*model), order);
    // A second, untouched model supplies the starting order. If the order is unchanged, no
    // rowsMoved may be emitted; otherwise exactly one is expected, even for a block of two rows.
    QCOMPARE(moved.size(), order == names(*fiveComics(&owner)) ? 0 : 1);
}

void TestComicVineModels::removeThenRestore()
{
    QObject owner;
    LocalComicListModel *model = fiveComics(&owner);
    // Removing keeps the row count at five: the remaining comics close up and the freed rows
    // become blank ones at the end.
    model->removeComics(rows(*model, 1, 2));
    QCOMPARE(names(*model), (QStringList { "0.cbz", "3.cbz", "4.cbz", "", "" }));
    QVERIFY(!model->rows().at(3));

    // A later removal goes ahead of the earlier ones; restoring fills the
    // first blank rows from the top in that order.
    model->moveSelectionDown(rows(*model, 0, 0));
    QCOMPARE(names(*model), (QStringList { "3.cbz", "0.cbz", "4.cbz", "", "" }));
    model->removeComics(rows(*model, 2, 2));
    QCOMPARE(names(*model), (QStringList { "3.cbz", "0.cbz", "", "", "" }));
    model->restoreAll();
    // The comics waiting to return are 4, then 1 and 2 from the earlier removal, and they fill
    // rows 2, 3 and 4. They don't go back to their original positions.
    QCOMPARE(names(*model), (QStringList { "3.cbz", "0.cbz", "4.cbz", "1.cbz", "2.cbz" }));
    // Nothing is left to restore, so a second call must change nothing and add no duplicates.
    model->restoreAll();
    QCOMPARE(names(*model), (QStringList { "3.cbz", "0.cbz", "4.cbz", "1.cbz", "2.cbz" }));

    // All five rows hold comics again, so two extra rows make seven.
    model->addExtraRows(2);
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("file name"));
}

void TestComicVineModels::recordFileNames_data()
{
    QTest::addColumn<ComicRecord>("record");
    QTest::addColumn<QString>("name");

    ComicDB db;
    // The name differs from the end of the path, so the expected "Saga 001.cbz" can only come from
    // the path.
    db.name = QStringLiteral("stale.cbz");
    db.path = QStringLiteral("/Saga/Saga 001.cbz");
    QTest::newRow("comic: the last part of its path") << ComicRecord(ComicRecordCase::Comic { db }) << "Saga 001.cbz";
    ComicInfo info;
    info.id = 9;
    QTest::newRow("deleted comic with a last known file") << ComicRecord(ComicRecordCase::DeletedComic {
            info, std::make_pair(QStringLiteral("gone.cbr"), QStringLiteral("/old/gone.cbr")) })
                                                          << "gone.cbr";
    QTest::newRow("deleted comic without one")
            << ComicRecord(ComicRecordCase::DeletedComic { info, std::nullopt }) << "";
    Placeholder placeholder;
    placeholder.id = 3;
    // The title is set to show that it is not used as a file name: a placeholder gives an empty
    // string.
    placeholder.title = QStringLiteral("Missing");
    QTest::newRow("placeholder") << ComicRecord(ComicRecordCase::Placeholder { placeholder }) << "";
}

void TestComicVineModels::recordFileNames()
{
    QFETCH(ComicRecord, record);
    QFETCH(QString, name);
    QCOMPARE(comicRecordFileName(record), name);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestComicVineModels)
#include "tst_comicvinemodels.moc"
