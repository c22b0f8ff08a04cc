// The comics view base: the comic of the scene's context for rows inside and
// outside the model, the QML types and scene host (a scene that loads and
// one that fails), the drags and drops of comic files from outside, the
// scene container's ownership, and the comic shown while comics are deleted.

#include "comics_views/comicinfoobject.h"
#include "comics_views/comicsview.h"

#include "library_models/comicchangesfixture.h"
#include "logcapture.h"
#include "models/comicitemaccessors.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace ComicChangesTest;

namespace {

// The smallest view: the base's behaviour and nothing of its own.
class BareComicsView : public ComicsView
{
public:
    // Adding the container to a layout on the view makes the view its parent, so the flag decides
    // who deletes the container as well as whether the scene is shown.
    explicit BareComicsView(bool showsScene = false)
    {
        if (showsScene)
            (new QVBoxLayout(this))->addWidget(m_sceneContainer);
    }
    void setToolBar(QWidget *) override { }
    void removeToolBarActions() override { }
    // Just remembers the index. It does not update the comic in the context, so a test has to call
    // updateInfoForIndex or reloadContent afterwards.
    void setCurrentIndex(const QModelIndex &index) override { current = index; }
    QModelIndex currentIndex() override { return current; }
    QItemSelectionModel *selectionModel() override { return nullptr; }
    void scrollTo(const QModelIndex &, QAbstractItemView::ScrollHint) override { }
    void toFullScreen() override { }
    void toNormal() override { }
    void updateConfig(QSettings *) override { }
    void setFilterMode(bool) override { }
    void selectIndex(int) override { }
    void updateCurrentComicView() override { }
    void focusView(Qt::FocusReason) override { }
    void setShowMarks(bool) override { }
    void selectAll() override { }

    QQuickView *scene() const { return m_sceneView; }
    QWidget *container() const { return m_sceneContainer; }
    ComicInfoObject *info() const { return m_comicInfoObject; }
    // Gives null both for a property that was never set and for one that holds no object. Where
    // that difference or a number matters, the raw value has to be read instead.
    QObject *contextObject(const char *name) const
    {
        return m_sceneView->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>();
    }
    QVariant contextValue(const char *name) const
    {
        return m_sceneView->rootContext()->contextProperty(QLatin1String(name));
    }

    // Persistent, so that it follows its row when the model inserts, moves or removes others, and
    // becomes invalid if its own row goes.
    QPersistentModelIndex current;
};

// Rows are searched by comic id because their position depends on the model's sorting and changes
// when comics are removed. Rows that hold no comic are skipped, and a comic that is not there
// gives -1, which the view treats as no row.
int rowOfComic(const ComicModel &model, quint64 comicId)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const ComicDB *comic = model.items().at(row).comicRecord();
        if (comic && comic->id == comicId)
            return row;
    }
    return -1;
}

// The parent folders are made first, since opening a file for writing does not create them. A file
// that can't be opened gives an empty string, which the callers check for.
QString writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

} // namespace

// The temporary folder is shared by all the tests of the class and is removed with it. It holds
// the files to drag as well as the QML scenes that two of the tests write.
class TestComicsView : public QObject
{
    Q_OBJECT

    QTemporaryDir files;

    // Comic files, a folder of them and a text file to drag in.
    QString cbzUpper() const { return files.filePath(QStringLiteral("Saga 01.CBZ")); }
    QString pdf() const { return files.filePath(QStringLiteral("Saga 02.pdf")); }
    QString text() const { return files.filePath(QStringLiteral("notes.txt")); }
    QString folder() const { return files.filePath(QStringLiteral("Saga")); }

private slots:
    // Runs once before the other tests, because the drags are judged by files and folders that
    // exist on disk.
    void initTestCase()
    {
        QVERIFY(!writeFile(cbzUpper()).isEmpty());
        QVERIFY(!writeFile(pdf()).isEmpty());
        QVERIFY(!writeFile(text()).isEmpty());
        // Lies one folder deeper than the one that is dragged, so that the drop test can see the
        // sub-folder being kept in the target path.
        QVERIFY(!writeFile(folder() + QStringLiteral("/Arc 1/Saga 03.cbr")).isEmpty());
        // Not a comic, so it must be missing from what a drop of the folder brings in.
        QVERIFY(!writeFile(folder() + QStringLiteral("/cover.jpg")).isEmpty());
    }

    // The number of rows is known only once the fixture is loaded, so -2 and -3 stand for
    // positions at the end: with 5 rows they become 5, just past the last row, and 4, the last row
    // itself.
    void infoForIndex_data()
    {
        QTest::addColumn<int>("row"); // -2: the row count
        QTest::addColumn<bool>("shown");
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("rowCount") << -2 << false;
        QTest::newRow("first row") << 0 << true;
        QTest::newRow("last row") << -3 << true;
    }

    void infoForIndex()
    {
        QFETCH(int, row);
        QFETCH(bool, shown);
        Library library;
        const Fixture fixture = buildFixture(library);
        library.release();
        ComicModel model;
        model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view;
        view.setModel(&model);
        if (row == -2)
            row = model.rowCount();
        else if (row == -3)
            row = model.rowCount() - 1;

        // Construction: a default comic, no row.
        QVERIFY(view.info());
        // Both context names must hold the same object, here and after the update, as scenes may
        // bind to either of them.
        QCOMPARE(view.contextObject("comic"), view.info());
        QCOMPARE(view.contextObject("comicInfo"), view.info());
        QVERIFY(!view.contextObject("comic_info_index"));

        // The guarded pointer turns null when the object is deleted. It is checked straight after
        // the call, with no event loop in between, so the old object has to be deleted at once and
        // not later.
        const QPointer<ComicInfoObject> before = view.info();
        view.updateInfoForIndex(row);
        QVERIFY(!before); // replaced, not leaked
        if (!shown) {
            QVERIFY(!view.contextObject("comic"));
            QVERIFY(!view.contextObject("comicInfo"));
            // Any row outside the model is reported as -1: the row count itself does not reach the
            // scene as an index.
            QCOMPARE(view.contextValue("comic_info_index").toInt(), -1);
            return;
        }
        auto *info = qobject_cast<ComicInfoObject *>(view.contextObject("comic"));
        QVERIFY(info);
        QCOMPARE(view.contextObject("comicInfo"), info);
        QCOMPARE(view.contextValue("comic_info_index").toInt(), row);
        QCOMPARE(info->record(), comicRecordOf(model.items().at(row)));
        // The flag comes from the model and not from the record, so it is compared apart from the
        // record above.
        QCOMPARE(info->isFavorite(), model.isFavorite(model.index(row, 0)));
    }

    void favouriteOfTheRow()
    {
        Library library;
        const Fixture fixture = buildFixture(library);
        library.release();
        ComicModel model;
        model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view;
        view.setModel(&model);
        view.updateInfoForIndex(rowOfComic(model, fixture.c3));
        QCOMPARE(view.info()->isFavorite(), true);
        // Going from a favourite to another comic shows that the flag is read anew for the row and
        // not carried over from the comic shown before.
        view.updateInfoForIndex(rowOfComic(model, fixture.one));
        QCOMPARE(view.info()->isFavorite(), false);
        QCOMPARE(view.info()->available(), true);
    }

    // The view's current row after a reload of the source.
    void reloadContentShowsTheCurrentRow()
    {
        Library library;
        const Fixture fixture = buildFixture(library);
        ComicModel model;
        library.release();
        model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view;
        view.reloadContent(); // no model: nothing
        view.setModel(&model);
        const int row = rowOfComic(model, fixture.c3);
        // Chosen before the reload, so that the view has a row to come back to.
        view.setCurrentIndex(model.index(row, 0));
        // The title is changed directly in the database, behind the model's back, so the view can
        // learn of it only by loading again. The library is released before that, as it is before
        // the first load.
        library.reopen();
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET title = 'Renamed' WHERE id = %1")
                                     .arg(library.comicInfoIdOf(fixture.c3))));
        library.release();
        view.reloadContent();
        // Comparing rows alone would also succeed if both were -1, so the new title is what proves
        // that the right comic is shown.
        QCOMPARE(view.contextValue("comic_info_index").toInt(), view.currentIndex().row());
        QCOMPARE(view.info()->title().toString(), QStringLiteral("Renamed"));
    }

    // A scene of the grid's kind: the registered types and the context
    // properties as QML reads them.
    void sceneReadsTheContext()
    {
        Library library;
        const Fixture fixture = buildFixture(library);
        library.release();
        ComicModel model;
        model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view(true);
        view.setModel(&model);

        const QString qml = files.filePath(QStringLiteral("probe.qml"));
        // The probe makes one object of each registered type, which fails to load if a
        // registration is missing. A row index of null is mapped to -2 so that "never set" can be
        // told from -1, "no row".
        QVERIFY(!writeFile(qml,
                           "import QtQuick 2.15\n"
                           "import com.tessary.ComicModel 1.0\n"
                           "import com.tessary.ComicInfo 1.0\n"
                           "Item {\n"
                           "    property ComicInfo made: ComicInfo {}\n"
                           "    property ComicModel madeModel: ComicModel {}\n"
                           "    property string shown: comic ? comic.getTitleOrFileName() : \"none\"\n"
                           "    property int shownRow: comic_info_index === null ? -2 : comic_info_index\n"
                           "    property bool madeAvailable: made.available\n"
                           "}\n")
                         .isEmpty());
        view.scene()->setSource(QUrl::fromLocalFile(qml));
        // A local file is loaded within the call above, so the status can be checked without
        // waiting for a signal.
        QCOMPARE(view.scene()->status(), QQuickView::Ready);
        QQuickItem *root = view.scene()->rootObject();
        QVERIFY(root);
        QCOMPARE(root->property("shown").toString(), QStringLiteral("-"));
        QCOMPARE(root->property("shownRow").toInt(), -2);
        QCOMPARE(root->property("madeAvailable").toBool(), true);

        const int row = rowOfComic(model, fixture.c3);
        // The scene is not loaded again: its bindings have to follow when the context properties
        // are replaced.
        view.updateInfoForIndex(row);
        QCOMPARE(root->property("shown").toString(), QStringLiteral("Saga")); // the series of c3
        QCOMPARE(root->property("shownRow").toInt(), row);
        // Taking the comic away leaves null in the context. The scene has to guard against it, as
        // the probe does with its "none".
        view.updateInfoForIndex(-1);
        QCOMPARE(root->property("shown").toString(), QStringLiteral("none"));
        QCOMPARE(root->property("shownRow").toInt(), -1);
    }

    void failedSceneIsLoggedAndTheViewStays()
    {
        // Has to exist before the scene is loaded, or the error would be written without being
        // captured.
        LogCapture log(Tessary::LogLevel::Error);
        BareComicsView view(true);
        const QString qml = files.filePath(QStringLiteral("broken.qml"));
        // The property has a colon but no value, which is a syntax error, so the scene never gets
        // a root object.
        QVERIFY(!writeFile(qml, "import QtQuick 2.15\nItem { property int x: }\n").isEmpty());
        view.scene()->setSource(QUrl::fromLocalFile(qml));
        QCOMPARE(view.scene()->status(), QQuickView::Error);
        QVERIFY(!view.scene()->rootObject());
        // This is how QDebug begins a printed QList, so a single matching line means that the
        // scene's errors were logged together and once.
        const QStringList lines = log.linesContaining(QStringLiteral("QList("));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("ERROR")), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(QStringLiteral("broken.qml")), qPrintable(lines.first()));
        // The view goes on: the comic of the context still follows the rows.
        view.updateInfoForIndex(3);
        // The view has no model here, so row 3 is outside it and the comic is replaced by null,
        // even though the scene failed.
        QVERIFY(!view.contextObject("comic"));
    }

    // A view that does not show the scene deletes the container; one that
    // shows it leaves that to the layout's parent. LeakSanitizer watches both.
    void sceneContainerOwnership()
    {
        QPointer<QWidget> container;
        QPointer<QQuickView> scene;
        {
            BareComicsView view(false);
            container = view.container();
            scene = view.scene();
            // Without a parent there is nothing in Qt's object tree that would delete the
            // container, so the view has to do it. The scene must go as well, which the second
            // guarded pointer checks.
            QVERIFY(!container->parentWidget());
        }
        QVERIFY(!container);
        QVERIFY(!scene);
        {
            BareComicsView view(true);
            container = view.container();
            // As a child of the view the container is deleted by Qt along with it. If the view's
            // own clean-up ran here too, it would be deleted twice.
            QCOMPARE(container->parentWidget(), &view);
        }
        QVERIFY(!container);
    }

    // Files from outside are accepted for copying, never for moving. One comic among the files is
    // enough, the suffix may be in capitals, and a remote address does not count even if it ends
    // like a comic. Rows of the view's own model are the opposite case: a move is accepted in the
    // favourites, which can be reordered, but not in a folder.
    void dragEnter_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("comic file, suffix in capitals") << "cbz" << int(Qt::CopyAction) << true;
        QTest::newRow("PDF") << "pdf" << int(Qt::CopyAction) << true;
        QTest::newRow("folder") << "folder" << int(Qt::CopyAction) << true;
        QTest::newRow("text file") << "text" << int(Qt::CopyAction) << false;
        QTest::newRow("text file and comic file") << "text+cbz" << int(Qt::CopyAction) << true;
        QTest::newRow("comic file, moved") << "cbz" << int(Qt::MoveAction) << false;
        QTest::newRow("remote comic file") << "remote" << int(Qt::CopyAction) << false;
        QTest::newRow("rows of a reorderable list, moved") << "own rows, favourites" << int(Qt::MoveAction) << true;
        QTest::newRow("rows of a folder, moved") << "own rows, folder" << int(Qt::MoveAction) << false;
    }

    void dragEnter()
    {
        QFETCH(QString, what);
        QFETCH(int, action);
        QFETCH(bool, accepted);

        Library library;
        const Fixture fixture = buildFixture(library);
        library.release();
        ComicModel model;
        // The last word of the row's name picks the model, because the same kind of drag is
        // answered differently by the two lists.
        if (what.endsWith(QLatin1String("favourites")))
            model.setupFavoritesModelData(library.dataFolder());
        else
            model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view;
        view.setModel(&model);

        std::unique_ptr<QMimeData> mime;
        if (what.startsWith(QLatin1String("own rows"))) {
            // The model hands over a new object that the caller owns, so it goes into the smart
            // pointer at once.
            mime.reset(model.mimeData({ model.index(0, 0) }));
        } else {
            mime = std::make_unique<QMimeData>();
            QList<QUrl> urls;
            // Matching parts of the name lets "text+cbz" add both files. The text file comes
            // first, so a check that looked at the first address alone would refuse the drag.
            if (what.contains(QLatin1String("text")))
                urls << QUrl::fromLocalFile(text());
            if (what.contains(QLatin1String("cbz")))
                urls << QUrl::fromLocalFile(cbzUpper());
            if (what == QLatin1String("pdf"))
                urls << QUrl::fromLocalFile(pdf());
            if (what == QLatin1String("folder"))
                urls << QUrl::fromLocalFile(folder());
            if (what == QLatin1String("remote"))
                urls << QUrl(QStringLiteral("https://example.org/Saga%2001.cbz"));
            mime->setUrls(urls);
        }
        const auto dropAction = Qt::DropAction(action);
        // The event only points to the data and does not own it, so the data has to outlive the
        // event.
        QDragEnterEvent enter(QPoint(5, 5), dropAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(enter.dropAction(), dropAction);
        // Cleared before sending, so that an accepted event afterwards can only be the view's
        // doing.
        enter.ignore();
        QCoreApplication::sendEvent(&view, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // The event handler and the direct question must agree, so that the view never takes a
        // drag it would then say it can't drop.
        QCOMPARE(view.canDropComicFiles(&enter), accepted);
    }

    // Files dropped on their own go to the root of the target, written as "/". Comics found in a
    // dropped folder keep their place below it, with the folder's name first: the one in "Saga/Arc
    // 1" gets "/Saga/Arc 1".
    void drop_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("pairs"); // "source|sub-path", in order; empty: no signal

        QTest::newRow("two comic files, copied") << QStringList({ "Saga 01.CBZ", "Saga 02.pdf" }) << int(Qt::CopyAction)
                                                 << QStringList({ "Saga 01.CBZ|/", "Saga 02.pdf|/" });
        QTest::newRow("a folder brings its comics under its name")
                << QStringList({ "Saga" }) << int(Qt::CopyAction)
                << QStringList({ "Saga/Arc 1/Saga 03.cbr|/Saga/Arc 1" });
        QTest::newRow("comic files, moved") << QStringList({ "Saga 01.CBZ" }) << int(Qt::MoveAction) << QStringList();
    }

    void drop()
    {
        QFETCH(QStringList, paths);
        QFETCH(int, action);
        QFETCH(QStringList, pairs);

        // No model is set, as a drop of outside files is answered without one.
        BareComicsView view;
        QSignalSpy copied(&view, &ComicsView::copyComicsToCurrentFolder);
        QSignalSpy moved(&view, &ComicsView::moveComicsToCurrentFolder);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(files.filePath(path));
        mime.setUrls(urls);
        // A drop reaches the widget that took the drag's enter, as on screen.
        QDragEnterEvent enter(QPoint(5, 5), Qt::DropAction(action), &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDropEvent event(QPointF(5, 5), Qt::DropAction(action), &mime, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&view, &event);

        // Holds for the refused move as well: outside files must never be announced as moved.
        QCOMPARE(moved.size(), 0);
        if (pairs.isEmpty()) {
            QCOMPARE(copied.size(), 0);
            QVERIFY(!event.isAccepted());
            return;
        }
        // One signal carries all the files of the drop, so a receiver gets the whole batch and not
        // one call for each file.
        QCOMPARE(copied.size(), 1);
        QVERIFY(event.isAccepted());
        QStringList got;
        const QString prefix = files.path();
        for (const auto &[source, subPath] : copied.first().at(0).value<QList<std::pair<QString, QString>>>()) {
            // Source and target path are made relative to the temporary folder, whose name changes
            // with each run. The prefix is cut only when present, so a plain "/" passes through as
            // it is.
            QString relative = subPath;
            if (relative.startsWith(prefix))
                relative.remove(0, prefix.size());
            got << QDir(prefix).relativeFilePath(source) + QLatin1Char('|') + relative;
        }
        QCOMPARE(got, pairs);
    }

    // While comics are deleted the model's transaction holds the thread's
    // connection; showing a row then must not take it away, or the deletion
    // is never committed.
    void infoWhileComicsAreDeleted()
    {
        Library library;
        const Fixture fixture = buildFixture(library);
        library.release();
        ComicModel model;
        model.setupFolderModelData(fixture.folder, library.dataFolder());
        BareComicsView view;
        view.setModel(&model);

        model.startTransaction();
        // The row for the next call is looked up after this removal, since the rows behind the
        // removed comic move up by one.
        model.remove(rowOfComic(model, fixture.c1));
        view.updateInfoForIndex(rowOfComic(model, fixture.c3));
        // Showing the row in the middle of the transaction must still give the right favourite
        // flag, with the deletion not yet finished.
        QCOMPARE(view.info()->isFavorite(), true);
        model.finishTransaction();

        QCOMPARE(rowOfComic(model, fixture.c1), -1);
        // The model no longer having the comic is not enough: the count is read from the database
        // through a reopened library, and 0 shows that the deletion was really committed.
        library.reopen();
        QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic WHERE id = %1").arg(fixture.c1)).toInt(), 0);
    }
};

// Starts a full widget application, which the views, drags and QML scenes need.
QTEST_MAIN(TestComicsView)
#include "tst_comicsview.moc"
