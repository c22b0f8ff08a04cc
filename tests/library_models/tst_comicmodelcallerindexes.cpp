// The comic model's operations on lists of indexes handed in by a caller: an
// index that names no row of the model as it is now (invalid, another
// model's, left past the end by a reset) changes nothing, and a row given
// several times acts as if given once. Each operation runs twice on twin
// libraries, once with the caller's indexes and once with the indexes it
// must come down to; what is stored and signalled must be the same.

#include "comicchangesfixture.h"
#include "modelsignallog.h"

#include "gui/widgets/comicmimedata.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace ComicChangesTest;

namespace {

enum class Op {
    Read,
    Unread,
    Type,
    Number,
    DeleteMetadata,
    AddFavorites,
    RemoveFavorites,
    RemoveReading,
    RemoveFromList,
    RemovePlaceholders,
    AddToLabel,
    GetComics,
    Drag,
    SupportingAction,
};

enum class Given { Invalid, OtherModel, PastTheEndAfterReset, Repeated };

// The operation over the indexes; what it returns, as text.
QString run(ComicModel &model, Op op, const QModelIndexList &indexes, const Fixture &f)
{
    const auto marks = [](const QList<Tessary::TessaryComicReadStatus> &list) {
        QStringList texts;
        for (const auto mark : list)
            texts << QString::number(int(mark));
        return texts.join(QLatin1Char(','));
    };
    switch (op) {
    case Op::Read:
        return marks(model.setComicsRead(indexes, Tessary::Read));
    case Op::Unread:
        return marks(model.setComicsRead(indexes, Tessary::Unread));
    case Op::Type:
        model.setComicsType(indexes, Tessary::FileType::Manga);
        break;
    case Op::Number:
        return QString::number(model.indexForRowId(model.assignNumbering(indexes, 5)).row());
    case Op::DeleteMetadata:
        model.deleteMetadataFromComics(indexes);
        break;
    case Op::AddFavorites:
        model.addComicsToFavorites(indexes);
        break;
    case Op::RemoveFavorites:
        model.deleteComicsFromFavorites(indexes);
        break;
    case Op::RemoveReading:
        model.deleteComicsFromReading(indexes);
        break;
    case Op::RemoveFromList:
        model.deleteComicsFromCurrentList(indexes);
        break;
    case Op::RemovePlaceholders:
        model.deletePlaceholders(indexes);
        break;
    case Op::AddToLabel:
        model.addComicsToLabel(indexes, f.label);
        break;
    case Op::GetComics: {
        QStringList names;
        for (const ComicDB &comic : model.getComics(indexes))
            names << comic.name;
        return names.join(QLatin1Char(','));
    }
    case Op::Drag: {
        const std::unique_ptr<QMimeData> data(model.mimeData(indexes));
        return QString::number(mimeDataToComicRows(data.get()).size());
    }
    case Op::SupportingAction:
        return QString::number(model.indexesSupportingAction(indexes, ComicModel::EditProperties).size());
    }
    return {};
}

struct Outcome
{
    QString returned;
    QStringList emitted;
    QStringList rows;
    int favoritesSignals = 0;
    QStringList stored;
};

// Sets the model on Favorites (c3, c1) the way the case needs, runs the
// operation with the caller's indexes (or, for the twin run, with what they
// must come down to) and collects what happened.
Outcome outcomeOf(Library &library, const Fixture &f, Op op, Given given, bool reduced)
{
    ComicModel model;
    ComicModel other;
    QModelIndexList indexes;
    switch (given) {
    case Given::Invalid:
        model.setupFavoritesModelData(library.dataFolder());
        indexes = {QModelIndex(), model.index(7, 0)};
        break;
    case Given::OtherModel:
        // Row 0 of the other model is in range here too, row 3 is not.
        model.setupFavoritesModelData(library.dataFolder());
        other.setupFolderModelData(f.folder, library.dataFolder());
        indexes = {other.index(0, 0), other.index(3, 0)};
        break;
    case Given::PastTheEndAfterReset:
        model.setupFolderModelData(f.folder, library.dataFolder());
        indexes = {model.index(4, 0), model.index(3, 1)};
        model.setupFavoritesModelData(library.dataFolder());
        break;
    case Given::Repeated:
        model.setupFavoritesModelData(library.dataFolder());
        indexes = {model.index(1, 0), model.index(1, 2), model.index(1, 0)};
        break;
    }
    if (reduced)
        indexes = given == Given::Repeated ? QModelIndexList{model.index(1, 0)} : QModelIndexList{};

    ModelSignalLog log(&model);
    QSignalSpy favoritesSpy(&model, &ComicModel::favoritesChanged);
    Outcome outcome;
    outcome.returned = run(model, op, indexes, f);
    outcome.emitted = log.take();
    outcome.rows = rowsOf(model);
    outcome.favoritesSignals = int(favoritesSpy.size());
    library.reopen();
    outcome.stored = dumpTables(library.db());
    library.release();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Given)

class TestComicModelCallerIndexes : public QObject
{
    Q_OBJECT

private slots:
    void givenIndexes_data();
    void givenIndexes();
};

void TestComicModelCallerIndexes::givenIndexes_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<Given>("given");
    const QList<std::pair<const char *, Op>> ops{
            {"read", Op::Read},
            {"unread", Op::Unread},
            {"type", Op::Type},
            {"numbering", Op::Number},
            {"delete metadata", Op::DeleteMetadata},
            {"add to favourites", Op::AddFavorites},
            {"remove from favourites", Op::RemoveFavorites},
            {"remove from Reading", Op::RemoveReading},
            {"remove from the list", Op::RemoveFromList},
            {"remove placeholders", Op::RemovePlaceholders},
            {"add to a label", Op::AddToLabel},
            {"get comics", Op::GetComics},
            {"drag", Op::Drag},
            {"supporting an action", Op::SupportingAction},
    };
    const QList<std::pair<const char *, Given>> cases{
            {"invalid", Given::Invalid},
            {"another model's", Given::OtherModel},
            {"past the end after a reset", Given::PastTheEndAfterReset},
            {"one row thrice", Given::Repeated},
    };
    for (const auto &[opName, op] : ops) {
        for (const auto &[caseName, given] : cases) {
            // A filter of the caller's list, which keeps its repeats.
            if (op == Op::SupportingAction && given == Given::Repeated)
                continue;
            QTest::addRow("%s, %s", opName, caseName) << op << given;
        }
    }
}

void TestComicModelCallerIndexes::givenIndexes()
{
    QFETCH(Op, op);
    QFETCH(Given, given);

    // The twins differ only in when their comics were added.
    const auto made = [](Library &library) {
        const Fixture fixture = buildFixture(library);
        library.exec(QStringLiteral("UPDATE comic_info SET added = 0"));
        library.release();
        return fixture;
    };
    Library library;
    const Fixture fixture = made(library);
    Library twin;
    const Fixture twinFixture = made(twin);

    const Outcome actual = outcomeOf(library, fixture, op, given, false);
    const Outcome expected = outcomeOf(twin, twinFixture, op, given, true);
    QCOMPARE(actual.returned, expected.returned);
    QCOMPARE(actual.emitted, expected.emitted);
    QCOMPARE(actual.rows, expected.rows);
    QCOMPARE(actual.favoritesSignals, expected.favoritesSignals);
    QCOMPARE(actual.stored, expected.stored);
}

QTEST_MAIN(TestComicModelCallerIndexes)
#include "tst_comicmodelcallerindexes.moc"
