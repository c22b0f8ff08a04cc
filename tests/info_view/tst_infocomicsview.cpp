// The information view offscreen: its root context before and after a model,
// the stand-in scene's flow and list wired to the selection and the current
// comic, drops, view states, the theme and the toolbar.

#include "infoviewfixture.h"

#include "comics_views/comicinfoobject.h"
#include "grid/tessarycomicinfohelper.h"
#include "models/comicitemaccessors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

namespace {

// Row numbers in ascending order, whatever order they were selected in. Before the first
// setModel() the view has no selection model, and the result is then an empty list, the same as
// for a model with nothing selected.
QList<int> selectedRows(InfoComicsView &view)
{
    QList<int> rows;
    if (QItemSelectionModel *selection = view.selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
    }
    // QItemSelectionModel promises no row order, so without the sort a comparison with a literal
    // such as { 0, 2 } could fail on a correct selection.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Writes a real 8 by 8 picture that an image reader can open. The format is given as PNG, so the
// content does not depend on the suffix of the name. The file goes away with the temporary folder,
// which has to outlive the drop.
QString writeImage(const QTemporaryDir &dir, const QString &name)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Makes an empty file, with its parent folders if needed. As nothing is written into it, a drop
// check that accepts "Issue.CBZ" made here has to go by the name and not by the archive's content.
QString touch(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

// "c1.cbz" or, for a placeholder, its title: what row `row` shows.
QString rowName(const ComicModel &model, int row)
{
    // Keeps what follows the first colon of the row's description, further colons included. A row
    // out of range gives an empty name, since value() then returns an empty string.
    return ComicChangesTest::rowsOf(model).value(row).section(QLatin1Char(':'), 1);
}

// The row showing `name`, -1 when none does.
int rowOf(const ComicModel &model, const QString &name)
{
    // The first match wins when two rows show the same name. Each step asks for the descriptions
    // of the whole model again, which is fine for the five rows used here.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (rowName(model, row) == name)
            return row;
    }
    return -1;
}

// The object behind a context property, for comparing by identity. A name that is not set, or that
// holds something other than an object, gives nullptr.
QObject *sceneObject(const SceneInfoView &view, const char *name)
{
    return view.context(name).value<QObject *>();
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase() once before the others, and
// a slot ending in _data supplies the rows for its namesake. The test functions build their own
// view, so no selection carries over from one to the next. The theme does carry over, as
// ThemeManager is one instance for the whole program.
class TestInfoComicsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void setModel_data();
    void setModel();
    void flowSignalMovesSelectionAndInfo();
    void setCurrentIndexWritesTheList_data();
    void setCurrentIndexWritesTheList();
    void canDropUrls_data();
    void canDropUrls();
    void canDropImage_data();
    void canDropImage();
    void droppedFiles();
    void droppedImage_data();
    void droppedImage();
    void sceneDrivesTheView();
    void currentViewState_data();
    void currentViewState();
    void restoreViewState_data();
    void restoreViewState();
    void restoreOnEmptyModel();
    void viewStateOverAReload_data();
    void viewStateOverAReload();
    void themeChange();
    void toolBarAndMarks();
};

void TestInfoComicsView::initTestCase()
{
    ThemeTestSupport::useLibraryApplicationNames();
    // Set before the first view is built and left in place for the tests that follow.
    // themeChange() changes it and puts it back at its end.
    useBuiltinTheme(QStringLiteral("light"));
}

void TestInfoComicsView::construction()
{
    SceneInfoView view;
    // The real scene, with the items the view looks up after setModel.
    QVERIFY(view.scene()->rootObject());
    QVERIFY(view.item("flow"));
    QVERIFY(view.item("list"));
    // isValid() tells a property that was set from one that is missing: the scene finds
    // backgroundImage before there is a model, with an empty URL as its value.
    QVERIFY(view.context("backgroundImage").isValid());
    QCOMPARE(view.context("backgroundImage").toUrl(), QUrl());
    // An empty model holds the place of the list until a real one comes. The pointer is kept
    // because setModel(nullptr) further down has to leave this same object in the context.
    auto *placeholder = qobject_cast<ComicModel *>(sceneObject(view, "comicsList"));
    QVERIFY(placeholder);
    QCOMPARE(placeholder->rowCount(), 0);
    QCOMPARE(view.context("show_marks").toBool(), true);
    QVERIFY(qobject_cast<ComicInfoObject *>(sceneObject(view, "comic")));
    // Two context names for one object, so what the view shows through one is what it shows
    // through the other.
    QCOMPARE(sceneObject(view, "comicInfo"), sceneObject(view, "comic"));
    // These two names come with the first model; setModel() below checks that they are there
    // afterwards.
    QVERIFY(!view.context("comicsSelection").isValid());
    QVERIFY(!view.context("dropManager").isValid());
    QCOMPARE(view.layout()->count(), 1);
    QCOMPARE(view.layout()->itemAt(0)->widget(), view.container());
    QCOMPARE(view.layout()->contentsMargins(), QMargins());

    // Nothing to work on yet: every call is safe and changes nothing.
    QVERIFY(!view.currentIndex().isValid());
    QVERIFY(!view.selectionModel());
    QCOMPARE(view.currentViewState(), ContentViewState());
    ContentViewState state;
    // Asks for a row that the view without a model cannot have, so the restore has to give up
    // without selecting.
    state.scrollRow = 2;
    view.restoreViewState(state);
    view.setCurrentIndex(QModelIndex());
    view.setCurrentIndex(1);
    view.selectAll();
    view.droppedImage({});
    view.setModel(nullptr);
    QCOMPARE(sceneObject(view, "comicsList"), placeholder);
    QVERIFY(!view.currentIndex().isValid());
}

// The models are set one after the other on the same view, and currentRow is what must hold after
// the last: 0 when it has rows, -1 when it is empty. The pairs show that nothing of the earlier
// model lingers, such as its cover after a change to the empty folder.
void TestInfoComicsView::setModel_data()
{
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<int>("currentRow");
    QTest::newRow("rows") << QStringList { "comics" } << 0;
    QTest::newRow("empty folder") << QStringList { "empty" } << -1;
    QTest::newRow("rows, then an empty folder") << QStringList { "comics", "empty" } << -1;
    QTest::newRow("an empty folder, then rows") << QStringList { "empty", "comics" } << 0;
    QTest::newRow("rows twice") << QStringList { "comics", "comics" } << 0;
}

void TestInfoComicsView::setModel()
{
    QFETCH(QStringList, models);
    QFETCH(int, currentRow);
    InfoViewFixture fixture;
    SceneInfoView view;
    QSignalSpy selectionChanges(&view, &ComicsView::comicSelectionChanged);
    ComicModel *model = nullptr;
    // After the loop `model` points to the last one set, and the checks below are made against
    // that one alone.
    for (const QString &name : models) {
        model = name == QLatin1String("comics") ? &fixture.comics : &fixture.empty;
        view.setModel(model);
    }

    QCOMPARE(sceneObject(view, "comicsList"), model);
    // The background is the cover of the first row, or an empty URL for a model without rows.
    const QUrl cover = currentRow < 0 ? QUrl() : fixture.comics.index(0, 0).data(ComicModel::CoverPathRole).toUrl();
    // Guards the comparison below: if the model gave no cover path for its first row, an empty
    // background would match it and prove nothing.
    QVERIFY(!cover.isEmpty() || currentRow < 0);
    QCOMPARE(view.context("backgroundImage").toUrl(), cover);

    // A new selection over the last model, in the context with the helpers.
    QItemSelectionModel *selection = view.selectionModel();
    QVERIFY(selection);
    QCOMPARE(selection->model(), model);
    QCOMPARE(sceneObject(view, "comicsSelection"), selection);
    // The view itself serves the scene under all three names, so the scene's calls arrive at the
    // view's own methods.
    for (const char *name : { "contextMenuHelper", "currentIndexHelper", "dropManager" })
        QCOMPARE(sceneObject(view, name), &view);
    QCOMPARE(sceneObject(view, "comicInfoHelper"), view.infoHelper());
    QCOMPARE(view.infoHelper()->model(), model);
    // This holds for the empty folder too: listeners are told about the new selection even when it
    // contains no row.
    QVERIFY(!selectionChanges.isEmpty());

    QCOMPARE(view.currentIndex().row(), currentRow);
    QCOMPARE(selectedRows(view), currentRow < 0 ? QList<int>() : QList<int> { currentRow });
    // With no current row nothing is asked of the info properties. With one, the panel shows row
    // 0, which is c1.
    if (currentRow >= 0) {
        QCOMPARE(view.context("comic_info_index").toInt(), currentRow);
        auto *comic = qobject_cast<ComicInfoObject *>(sceneObject(view, "comic"));
        QVERIFY(comic);
        QCOMPARE(comic->id(), fixture.f.c1);
    }
}

// Covers reach the view in two ways here: by moving the list, and by emitting the flow's signal
// directly. Either way the selection and the info properties have to follow. The rows are c1 0, c3
// 1, one 2, Five 3 and Bare 4.
void TestInfoComicsView::flowSignalMovesSelectionAndInfo()
{
    InfoViewFixture fixture;
    SceneInfoView view;
    view.loadStubScene();
    QVERIFY(view.scene()->rootObject());
    QObject *flow = view.item("flow");
    QObject *list = view.item("list");
    QVERIFY(flow && list);
    view.setModel(&fixture.comics);
    QCOMPARE(list->property("currentIndex").toInt(), 0);

    // The list moved by the user: its cover reported through the flow.
    QSignalSpy selectionChanges(&view, &ComicsView::comicSelectionChanged);
    // Writing the property stands in for the user's move. Row 2 becomes the selection in place of
    // row 0, and the info object takes the id of "one".
    list->setProperty("currentIndex", 2);
    QCOMPARE(selectedRows(view), QList<int> { 2 });
    QCOMPARE(view.context("comic_info_index").toInt(), 2);
    QCOMPARE(qobject_cast<ComicInfoObject *>(sceneObject(view, "comic"))->id(), fixture.f.one);
    // One cover may give more than one selection signal, so the number is measured here and used
    // as the yardstick for the second model, not fixed in the test.
    const qsizetype changesPerCover = selectionChanges.size();
    QVERIFY(changesPerCover > 0);

    // Invoking a signal by name emits it. Row 4 is the placeholder "Bare", so the check after it
    // asks for an info object and not for a comic's id.
    QVERIFY(QMetaObject::invokeMethod(flow, "currentCoverChanged", Q_ARG(int, 4)));
    QCOMPARE(selectedRows(view), QList<int> { 4 });
    QCOMPARE(view.context("comic_info_index").toInt(), 4);
    QVERIFY(sceneObject(view, "comic"));

    // A second model connects the flow again, once: one cover, one
    // selection change as before.
    view.setModel(&fixture.comics);
    // This move is not counted: the spy is cleared after it and then holds just the signals of the
    // move from 3 to 1. A flow connected twice would handle that one cover twice.
    list->setProperty("currentIndex", 3);
    selectionChanges.clear();
    list->setProperty("currentIndex", 1);
    QCOMPARE(selectedRows(view), QList<int> { 1 });
    QCOMPARE(selectionChanges.size(), changesPerCover);
}

// With false the view keeps the scene its constructor loaded, so the same checks run against the
// real list and its real signals.
void TestInfoComicsView::setCurrentIndexWritesTheList_data()
{
    QTest::addColumn<bool>("withScene");
    QTest::newRow("stand-in scene") << true;
    QTest::newRow("real scene") << false;
}

void TestInfoComicsView::setCurrentIndexWritesTheList()
{
    QFETCH(bool, withScene);
    InfoViewFixture fixture;
    SceneInfoView view;
    if (withScene)
        view.loadStubScene();
    view.setModel(&fixture.comics);
    // selectIndex() adds to the selection that setModel() made, which gives rows 0 and 2. That
    // sets up a selection of two rows which setCurrentIndex() has to replace.
    view.selectIndex(2);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    QCOMPARE(selectedRows(view), (QList<int> { 0, 2 }));

    view.setCurrentIndex(fixture.comics.index(3, 0));
    QCOMPARE(selectedRows(view), QList<int> { 3 });
    QCOMPARE(view.currentIndex().row(), 3);
    QCOMPARE(view.item("list")->property("currentIndex").toInt(), 3);
    // The list reported the cover: the panel shows the row.
    QCOMPARE(view.context("comic_info_index").toInt(), 3);

    // The scene's own setter: only that row.
    view.selectIndex(0);
    // This overload takes a plain row number. Rows 3 and 0 are selected at this point, so the
    // result is row 4 alone only if the earlier selection is cleared.
    view.setCurrentIndex(4);
    QCOMPARE(selectedRows(view), QList<int> { 4 });
}

// A drop is accepted for the copy action when at least one URL is a folder or has a comic suffix
// in any case of letters. A file named "cbz" has no suffix and is refused, and so is an empty
// list. Move and link are refused even for files that a copy would accept.
void TestInfoComicsView::canDropUrls_data()
{
    QTest::addColumn<QStringList>("files"); // under a fresh folder; "." is the folder itself
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("accepted");
    const int copy = Qt::CopyAction;
    QTest::newRow("upper-case suffix") << QStringList { "Issue.CBZ" } << copy << true;
    QTest::newRow("mixed-case suffix") << QStringList { "Issue.Cb7" } << copy << true;
    QTest::newRow("rar") << QStringList { "issue.rar" } << copy << true;
    QTest::newRow("pdf") << QStringList { "Book.PDF" } << copy << true;
    QTest::newRow("a folder") << QStringList { "." } << copy << true;
    QTest::newRow("plain text") << QStringList { "notes.txt" } << copy << false;
    QTest::newRow("no suffix") << QStringList { "cbz" } << copy << false;
    QTest::newRow("text and a comic") << QStringList { "notes.txt", "a.cbz" } << copy << true;
    QTest::newRow("move action") << QStringList { "Issue.CBZ" } << int(Qt::MoveAction) << false;
    QTest::newRow("link action") << QStringList { "." } << int(Qt::LinkAction) << false;
    QTest::newRow("nothing") << QStringList {} << copy << false;
}

void TestInfoComicsView::canDropUrls()
{
    QFETCH(QStringList, files);
    QFETCH(int, action);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QList<QUrl> urls;
    // The files are really there on disk, and "." stands for the fresh folder itself, as a folder
    // can be dropped as well.
    for (const QString &name : files)
        urls << QUrl::fromLocalFile(name == QLatin1String(".") ? dir.path() : touch(dir, name));
    // No model is set: the answer has to come from the URLs and the action alone.
    SceneInfoView view;
    QCOMPARE(view.canDropUrls(urls, Qt::DropAction(action)), accepted);
}

// Accepted needs three things at once: exactly one URL, an image file that exists, and a current
// comic to take the cover. Each refused row breaks one of them.
void TestInfoComicsView::canDropImage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("image on the current comic") << QStringList { "cover.png" } << true << true;
    QTest::newRow("image, no current comic") << QStringList { "cover.png" } << false << false;
    QTest::newRow("two images") << QStringList { "cover.png", "back.png" } << true << false;
    QTest::newRow("text file") << QStringList { "notes.txt" } << true << false;
    QTest::newRow("missing image") << QStringList { "gone.png" } << true << false;
}

void TestInfoComicsView::canDropImage()
{
    QFETCH(QStringList, files);
    QFETCH(bool, current);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString &name : files) {
        // Only named, not written: the suffix is right but there is no file behind it.
        if (name == QLatin1String("gone.png"))
            urls << QUrl::fromLocalFile(dir.filePath(name));
        else
            urls << QUrl::fromLocalFile(name.endsWith(QLatin1String(".png")) ? writeImage(dir, name) : touch(dir, name));
    }
    InfoViewFixture fixture;
    SceneInfoView view;
    view.setModel(&fixture.comics);
    // setModel() has made row 0 current. clear() drops the current index together with the
    // selection, whereas clearSelection() would leave row 0 current and the row would test
    // nothing.
    if (!current)
        view.selectionModel()->clear();
    QCOMPARE(view.canDropImage(urls), accepted);
}

// The list mixes a comic and a text file. A copy has to pass on the comic alone, and the other
// actions have to pass on nothing.
void TestInfoComicsView::droppedFiles()
{
    QTemporaryDir dir;
    const QString comic = touch(dir, QStringLiteral("Issue.CBZ"));
    const QString text = touch(dir, QStringLiteral("notes.txt"));
    const QList<QUrl> urls { QUrl::fromLocalFile(comic), QUrl::fromLocalFile(text) };
    SceneInfoView view;
    QSignalSpy copied(&view, &ComicsView::copyComicsToCurrentFolder);
    QSignalSpy moved(&view, &ComicsView::moveComicsToCurrentFolder);
    // Tried before the copy, so that the count of 0 below belongs to these two calls.
    view.droppedFiles(urls, Qt::MoveAction);
    view.droppedFiles(urls, Qt::LinkAction);
    QCOMPARE(copied.size(), 0);
    view.droppedFiles(urls, Qt::CopyAction);
    QCOMPARE(copied.size(), 1);
    // The signal carries a list of pairs with the source path first. Of the two URLs dropped one
    // remains, as notes.txt is filtered out.
    const auto files = copied.at(0).at(0).value<QList<std::pair<QString, QString>>>();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().first, comic);
    QCOMPARE(moved.size(), 0);
}

// An accepted image goes to the current row, comic or placeholder. Without a current row, or with
// a file that is no image, no signal may come.
void TestInfoComicsView::droppedImage_data()
{
    QTest::addColumn<int>("currentRow"); // -1: none
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("expected"); // the row asked to take the cover, empty for none
    QTest::newRow("comic") << 1 << true << "c3.cbz";
    QTest::newRow("placeholder") << 3 << true << "Five";
    QTest::newRow("no current comic") << -1 << true << "";
    QTest::newRow("not an image") << 1 << false << "";
}

void TestInfoComicsView::droppedImage()
{
    QFETCH(int, currentRow);
    QFETCH(bool, image);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = image ? writeImage(dir, QStringLiteral("cover.png")) : touch(dir, QStringLiteral("notes.txt"));
    InfoViewFixture fixture;
    SceneInfoView view;
    view.setModel(&fixture.comics);
    if (currentRow < 0)
        view.selectionModel()->clear();
    else
        view.setCurrentIndex(fixture.comics.index(currentRow, 0));
    // The spies are made after the current row is set, so they see the drop and not the
    // preparation.
    QSignalSpy covers(&view, &ComicsView::customComicCoverRequested);
    QSignalSpy folderCovers(&view, &ComicsView::customFolderCoverRequested);
    view.droppedImage({ QUrl::fromLocalFile(path) });
    QCOMPARE(folderCovers.size(), 0);
    if (expected.isEmpty()) {
        QCOMPARE(covers.size(), 0);
        return;
    }
    QCOMPARE(covers.size(), 1);
    // The signal names the row by its identity, not by its number. It is turned back into an index
    // through the model, which works for "Five" as it does for a comic.
    const auto rowId = covers.at(0).at(0).value<ComicRowId>();
    const QModelIndex index = fixture.comics.indexForRowId(rowId);
    QVERIFY(index.isValid());
    QCOMPARE(rowName(fixture.comics, index.row()), expected);
    QCOMPARE(covers.at(0).at(1).toString(), path);
}

void TestInfoComicsView::sceneDrivesTheView()
{
    QTemporaryDir dir;
    const QVariantList image { QUrl::fromLocalFile(writeImage(dir, QStringLiteral("cover.png"))) };
    const QVariantList comicFile { QUrl::fromLocalFile(touch(dir, QStringLiteral("Issue.cbz"))) };
    const QVariantList textFile { QUrl::fromLocalFile(touch(dir, QStringLiteral("notes.txt"))) };
    InfoViewFixture fixture;
    SceneInfoView view;
    view.loadStubScene();
    view.setModel(&fixture.comics);
    QObject *root = view.scene()->rootObject();
    QVERIFY(root);
    QSignalSpy covers(&view, &ComicsView::customComicCoverRequested);
    QSignalSpy copied(&view, &ComicsView::copyComicsToCurrentFolder);
    QSignalSpy opened(&view, &ComicsView::selected);
    QSignalSpy menus(&view, &ComicsView::customContextMenuViewRequested);

    // The drop area's checks and drops, with QML's lists of URLs.
    const auto drop = [root](const QVariantList &urls, Qt::DropAction action) {
        // An untyped QML function takes and returns QVariant. With other argument types
        // invokeMethod() would find no match, and the outcome would stay an empty string.
        QVariant outcome;
        QMetaObject::invokeMethod(root, "drop", Q_RETURN_ARG(QVariant, outcome), Q_ARG(QVariant, urls),
                                  Q_ARG(QVariant, int(action)));
        return outcome.toString();
    };
    // The image is accepted because setModel() made row 0 current.
    QCOMPARE(drop(image, Qt::CopyAction), QStringLiteral("image"));
    QCOMPARE(covers.size(), 1);
    QCOMPARE(drop(comicFile, Qt::CopyAction), QStringLiteral("files"));
    QCOMPARE(copied.size(), 1);
    // The same file was accepted as a copy just above, so it is the action that is refused. The
    // count of 1 below shows that neither refused drop reached the copy signal.
    QCOMPARE(drop(comicFile, Qt::MoveAction), QStringLiteral("refused"));
    QCOMPARE(drop(textFile, Qt::CopyAction), QStringLiteral("refused"));
    QCOMPARE(copied.size(), 1);

    QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, 2));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toUInt(), 2u);
    QMetaObject::invokeMethod(root, "menu", Q_ARG(QVariant, 30), Q_ARG(QVariant, 40));
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).at(0).toPoint(), QPoint(30, 40));

    // The marks go through the comic-info helper to the shown model.
    QVERIFY(!fixture.comics.index(0, 0).data(ComicModel::ReadColumnRole).toBool());
    // Row 0 was checked as unread before this call, so the read mark found afterwards comes from
    // it.
    QMetaObject::invokeMethod(root, "markRead", Q_ARG(QVariant, 0));
    QVERIFY(fixture.comics.index(0, 0).data(ComicModel::ReadColumnRole).toBool());
}

// Row 3 is a placeholder and row 4 the end of the list; -1 clears the selection, so that there is
// nothing to remember.
void TestInfoComicsView::currentViewState_data()
{
    QTest::addColumn<int>("currentRow"); // -1: none
    QTest::newRow("comic") << 1;
    QTest::newRow("placeholder") << 3;
    QTest::newRow("last row") << 4;
    QTest::newRow("nothing current") << -1;
}

void TestInfoComicsView::currentViewState()
{
    QFETCH(int, currentRow);
    InfoViewFixture fixture;
    SceneInfoView view;
    view.setModel(&fixture.comics);
    if (currentRow < 0)
        view.selectionModel()->clear();
    else
        view.setCurrentIndex(fixture.comics.index(currentRow, 0));

    // Left untouched when no row is current: the state must then equal a default one. Otherwise
    // both the scroll anchor and the current item name the row by identity, and scrollRow keeps
    // its number for the case that the item is gone later.
    ContentViewState expected;
    if (currentRow >= 0) {
        expected.scrollAnchor.kind = ContentViewAnchor::Comic;
        expected.scrollAnchor.comicRowId = comicRowIdOf(fixture.comics.items().at(currentRow));
        expected.currentItem = expected.scrollAnchor;
        expected.scrollRow = currentRow;
    }
    QCOMPARE(view.currentViewState(), expected);
    // Checks the expectation itself: the identity of row 3 is built from a placeholder id, not
    // from a comic id.
    if (currentRow == 3)
        QCOMPARE(expected.currentItem.comicRowId, ComicRowId(PlaceholderId(fixture.f.five)));
}

// The item's identity comes first and scrollRow is the fallback. For "c3.cbz" with scrollRow 4 the
// result is row 1, where c3 is. For a comic that is gone, 9 is cut to 4, the last of rows 0 to 4,
// and -1 means no fallback, so the view stays as it was. A folder anchor names nothing in this
// view, so its row number is used.
void TestInfoComicsView::restoreViewState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("anchor"); // a row's name, or "gone" for a comic no longer shown
    QTest::addColumn<int>("scrollRow");
    QTest::addColumn<int>("expectedRow"); // -1: the view is left as it was
    const int comic = ContentViewAnchor::Comic;
    const int none = ContentViewAnchor::None;
    QTest::newRow("comic still present") << comic << "c3.cbz" << 4 << 1;
    QTest::newRow("placeholder still present") << comic << "Five" << 0 << 3;
    QTest::newRow("comic gone, its row") << comic << "gone" << 2 << 2;
    QTest::newRow("comic gone, row clamped") << comic << "gone" << 9 << 4;
    QTest::newRow("comic gone, no row") << comic << "gone" << -1 << -1;
    QTest::newRow("no anchor, a row") << none << "" << 3 << 3;
    QTest::newRow("folder anchor, a row") << int(ContentViewAnchor::Folder) << "" << 2 << 2;
    QTest::newRow("nothing") << none << "" << -1 << -1;
}

void TestInfoComicsView::restoreViewState()
{
    QFETCH(int, kind);
    QFETCH(QString, anchor);
    QFETCH(int, scrollRow);
    QFETCH(int, expectedRow);
    InfoViewFixture fixture;
    SceneInfoView view;
    view.loadStubScene();
    view.setModel(&fixture.comics);
    // The view starts at row 0, which is what "left as it was" means below. Taking the calls right
    // after empties the log of those made while setting up.
    view.setCurrentIndex(fixture.comics.index(0, 0));
    view.takeSceneCalls();

    ContentViewState state;
    state.currentItem.kind = ContentViewAnchor::Kind(kind);
    if (anchor == QLatin1String("gone")) {
        // An id that no row of the fixture carries, for a comic that has left the model.
        state.currentItem.comicRowId = ComicId(999999);
    } else if (!anchor.isEmpty()) {
        const int row = rowOf(fixture.comics, anchor);
        QVERIFY(row >= 0);
        state.currentItem.comicRowId = comicRowIdOf(fixture.comics.items().at(row));
    }
    // Both anchors name the same item, as they do in a state that currentViewState() returns.
    state.scrollAnchor = state.currentItem;
    state.scrollRow = scrollRow;
    view.restoreViewState(state);

    const QStringList calls = view.takeSceneCalls();
    if (expectedRow < 0) {
        QCOMPARE(selectedRows(view), QList<int> { 0 });
        // An empty log and an unmoved list show that a state with nothing to restore does not
        // touch the scene.
        QCOMPARE(calls, QStringList());
        QCOMPARE(view.item("list")->property("currentIndex").toInt(), 0);
        return;
    }
    QCOMPARE(selectedRows(view), QList<int> { expectedRow });
    // Exactly one recorded call, carrying the row already resolved from identity or fallback. The
    // list, the selection and the info index have to agree with it.
    QCOMPARE(calls, QStringList { QStringLiteral("restoreCurrentIndex %1").arg(expectedRow) });
    QCOMPARE(view.item("list")->property("currentIndex").toInt(), expectedRow);
    QCOMPARE(view.context("comic_info_index").toInt(), expectedRow);
}

// The state offers both an identity and a row number, and neither fits: c1 is in the other folder,
// and there is no last row to cut 2 down to. The scene must not be called and nothing may become
// current.
void TestInfoComicsView::restoreOnEmptyModel()
{
    InfoViewFixture fixture;
    SceneInfoView view;
    view.loadStubScene();
    view.setModel(&fixture.empty);
    view.takeSceneCalls();
    ContentViewState state;
    state.scrollRow = 2;
    state.currentItem.kind = ContentViewAnchor::Comic;
    state.currentItem.comicRowId = ComicId(fixture.f.c1);
    view.restoreViewState(state);
    QCOMPARE(view.takeSceneCalls(), QStringList());
    QCOMPARE(selectedRows(view), QList<int>());
    QVERIFY(!view.currentIndex().isValid());
}

// Before the deletion the rows start with c1 0, c3 1 and one 2. Without c1, "one" is at row 1
// while the state remembers 2, which is now "Five", so only the identity finds it. Without c3, the
// remembered row 1 holds "one".
void TestInfoComicsView::viewStateOverAReload_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("expected");
    // Found by identity although its row moved up.
    QTest::newRow("an earlier comic removed") << "one.cbz" << "c1.cbz" << "one.cbz";
    // Its row now holds the next comic.
    QTest::newRow("the current comic removed") << "c3.cbz" << "c3.cbz" << "one.cbz";
}

void TestInfoComicsView::viewStateOverAReload()
{
    QFETCH(QString, current);
    QFETCH(QString, removed);
    QFETCH(QString, expected);
    InfoViewFixture fixture;
    SceneInfoView view;
    view.loadStubScene();
    view.setModel(&fixture.comics);
    const int rowsBefore = fixture.comics.rowCount();
    QVERIFY(rowOf(fixture.comics, current) >= 0);
    view.setCurrentIndex(fixture.comics.index(rowOf(fixture.comics, current), 0));
    const ContentViewState state = view.currentViewState();

    // Tells just c1 and c3 apart: a name other than "c1.cbz" deletes c3, so a new data row for
    // another comic needs a case here.
    const quint64 removedId = removed == QLatin1String("c1.cbz") ? fixture.f.c1 : fixture.f.c3;
    // The library is opened for the deletion and released before the model reads again, the same
    // order the fixture keeps between its own writes and the first load.
    fixture.library.reopen();
    fixture.library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(removedId));
    fixture.library.release();
    fixture.comics.reload();
    // Setting the model again gives the view a new selection, so the current row checked below
    // comes from the restored state and not from the old selection.
    view.setModel(&fixture.comics);
    // Makes sure the deletion reached the model; otherwise the old row would still be there and
    // the restore would be too easy.
    QCOMPARE(fixture.comics.rowCount(), rowsBefore - 1);

    view.restoreViewState(state);
    QCOMPARE(view.currentIndex().isValid(), true);
    QCOMPARE(rowName(fixture.comics, view.currentIndex().row()), expected);
    QCOMPARE(view.item("list")->property("currentIndex").toInt(), view.currentIndex().row());
}

// Follows one view through four themes: light, light again, dark, and one without pictures. The
// theme is set through ThemeManager and not on the view, so the view has to notice the changes
// itself.
void TestInfoComicsView::themeChange()
{
    const Theme light = useBuiltinTheme(QStringLiteral("light"));
    SceneInfoView view;
    // Compares the scene's context properties with the theme's fields, one pair for each colour.
    // It takes the theme as an argument so that light and dark go through the same checks.
    const auto colorsMatch = [&view](const GridAndInfoViewTheme &t) {
        const QList<std::pair<const char *, QColor>> expected {
            { "infoBackgroundColor", t.infoBackgroundColor },
            { "infoMetadataTextColor", t.infoMetadataTextColor },
            { "infoTextColor", t.infoTextColor },
            { "ratingUnselectedColor", t.ratingUnselectedColor },
            { "ratingSelectedColor", t.ratingSelectedColor },
            { "favUncheckedColor", t.favUncheckedColor },
            { "favCheckedColor", t.favCheckedColor },
            { "readTickUncheckedColor", t.readTickUncheckedColor },
            { "readTickCheckedColor", t.readTickCheckedColor },
            { "backgroundBlurOverlayColor", t.backgroundBlurOverlayColor },
            { "infoScrollbarColor", t.infoScrollbarColor },
            { "comicCoverBorderColor", t.comicCoverBorderColor },
            { "themeLinkColor", t.linkColor },
        };
        for (const auto &[name, color] : expected) {
            if (view.context(name).value<QColor>() != color) {
                // The caller sees just a failed condition, so the property that differs is printed
                // here with both values.
                qWarning() << name << view.context(name) << color;
                return false;
            }
        }
        // The link colour is also handed over as text, in the form QColor::name() gives.
        return view.context("themeLinkColorStr").toString() == t.linkColor.name()
                && view.context("showDropShadow").toBool() == t.showDropShadow;
    };
    // The order is top shadow, info shadow, indicator. The list of paths below has to keep the
    // same order, as the two are compared by position.
    const auto imageUrls = [&view] {
        return QList<QUrl> { view.context("topShadow").toUrl(), view.context("infoShadow").toUrl(),
                             view.context("infoIndicator").toUrl() };
    };
    // The view was built after the theme was set, so this shows that the constructor applies the
    // theme already in place.
    QVERIFY(colorsMatch(light.gridAndInfoView));
    QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$"))
                    .match(view.context("themeLinkColorStr").toString())
                    .hasMatch());
    const QList<QUrl> first = imageUrls();
    const QStringList paths { light.gridAndInfoView.topShadowImagePath, light.gridAndInfoView.shadowImagePath,
                              light.gridAndInfoView.indicatorImagePath };
    for (int i = 0; i < 3; ++i) {
        QVERIFY(first.at(i).isLocalFile());
        QCOMPARE(first.at(i).toLocalFile(), paths.at(i));
        QVERIFY(QFileInfo::exists(paths.at(i)));
        bool number = false;
        // The query is a time in milliseconds, here within a minute of now. `number` turns false
        // if the query is not a plain number.
        QVERIFY(qAbs(first.at(i).query().toLongLong(&number) - QDateTime::currentMSecsSinceEpoch()) < 60000);
        QVERIFY(number);
        // All three URLs carry one time, so they come from the same pass over the theme.
        QCOMPARE(first.at(i).query(), first.first().query());
    }

    // The same pictures again: new URLs all the same, so that the scene
    // loads the files written anew.
    QTest::qWait(5);
    // The short wait before this lets the millisecond clock move on. Without it both passes could
    // get the same time, and the strict comparison below would fail.
    useBuiltinTheme(QStringLiteral("light"));
    const QList<QUrl> again = imageUrls();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(again.at(i).toLocalFile(), paths.at(i));
        QVERIFY(again.at(i).query().toLongLong() > first.at(i).query().toLongLong());
    }

    const Theme dark = useBuiltinTheme(QStringLiteral("dark"));
    // If both themes had the same background, the view could keep the light one and still pass for
    // it here.
    QVERIFY(dark.gridAndInfoView.infoBackgroundColor != light.gridAndInfoView.infoBackgroundColor);
    QVERIFY(colorsMatch(dark.gridAndInfoView));
    QCOMPARE(view.context("topShadow").toUrl().toLocalFile(), dark.gridAndInfoView.topShadowImagePath);

    // A theme without pictures (none applied yet) gives no URL at all, not a
    // bare time query the scene would resolve against its own file.
    ThemeManager::instance().setTheme(Theme());
    for (const QUrl &url : imageUrls())
        QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
    // The theme belongs to the whole program, so light is put back for the tests that follow.
    useBuiltinTheme(QStringLiteral("light"));
}

void TestInfoComicsView::toolBarAndMarks()
{
    InfoViewFixture fixture;
    SceneInfoView view;
    view.setModel(&fixture.comics);
    // The view becomes the parent of this bar, which lives on the stack. Declared after the view,
    // it is destroyed first and takes itself out of the view's children. In the other order the
    // view would delete an object it does not own.
    QToolBar toolBar;
    QAction *open = toolBar.addAction(QStringLiteral("Open"));
    view.setToolBar(&toolBar);
    QCOMPARE(view.layout()->indexOf(view.container()), 0);
    QCOMPARE(view.layout()->indexOf(&toolBar), 1);
    QCOMPARE(toolBar.parentWidget(), &view);
    // A null bar is ignored: the scene's container and the bar set before both stay in the layout.
    view.setToolBar(nullptr);
    QCOMPARE(view.layout()->count(), 2);

    view.toFullScreen();
    // The view is not shown in this test, so isVisible() would be false in any case. isHidden()
    // tells whether the bar was hidden explicitly.
    QVERIFY(toolBar.isHidden());
    view.toNormal();
    QVERIFY(!toolBar.isHidden());
    view.removeToolBarActions();
    // The action was put on the bar by the test and not by the view, so it has to survive.
    QCOMPARE(toolBar.actions(), QList<QAction *> { open });

    // construction() shows that the marks start as true, so false comes first to make a real
    // change.
    view.setShowMarks(false);
    QCOMPARE(view.context("show_marks").toBool(), false);
    view.setShowMarks(true);
    QCOMPARE(view.context("show_marks").toBool(), true);

    QSignalSpy selectionChanges(&view, &ComicsView::comicSelectionChanged);
    view.selectAll();
    // The two placeholders, rows 3 and 4, are selected along with the comics.
    QCOMPARE(selectedRows(view), (QList<int> { 0, 1, 2, 3, 4 }));
    QVERIFY(!selectionChanges.isEmpty());
}

// Widgets and the Quick scene need a full QApplication, which this macro creates. The moc file is
// included below because the test class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestInfoComicsView)
#include "tst_infocomicsview.moc"
