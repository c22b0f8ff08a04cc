// The comic coordinator where the window meets it: the views manager wires
// the current comics view to its five slots by function pointer (no "No such
// slot" at run time, and each signal reaches the coordinator), and "Open
// containing folder..." reaches the desktop's file manager over the session
// bus, or opens the folder when no file manager answers there.

#include "coordinatorharness.h"
#include "library_comics_views/gldriver.h"
#include "logcapture.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/themes/thememanager.h"
#include "headers/headermodel.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <memory>

using namespace ComicManagementTest;

namespace {

// The file manager interface of the desktop, as a file manager offers it.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows by one entry per revealed item over all calls, so its size tells both that a request
    // came and how many files it named.
    QStringList shown;

public slots:
    // ExportAllSlots publishes this slot under the interface named in the class info, so its name
    // and its argument types (a string list, then a string) form the D-Bus signature a caller must
    // match.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Where QDesktopServices sends file URLs while a test looks.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Stays empty as long as no file URL is opened, which is what proves that revealing a file did
    // not open the folder as well.
    QList<QUrl> opened;

public slots:
    // setUrlHandler finds this by the name "open" through the meta-object, so it has to stay an
    // invokable method taking a single QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestComicViewsConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewsManagerReachesEverySlot();
    void revealedByTheFileManager();
    void folderOpenedWithoutAFileManager();
    void copyProgressOnScreen();

private:
    // The harness is built from the library, so the library is declared first and outlives it even
    // when the members are destroyed without cleanup().
    std::unique_ptr<DBHelperTest::Library> m_library;
    std::unique_ptr<Harness> m_harness;
    quint64 m_folder = 0;
    quint64 m_comic = 0;
};

void TestComicViewsConnections::initTestCase()
{
    // The views draw their flows with the GL driver.
    keepGlDriverLoaded();
}

void TestComicViewsConnections::init()
{
    m_library = std::make_unique<DBHelperTest::Library>();
    m_folder = m_library->addFolder(1, QStringLiteral("F"));
    m_comic = m_library->addComic(m_folder, QStringLiteral("a comic.cbz"), 1);
    m_library->release();
    // The file lies at the library root, not in a directory "F", and the tests below expect the
    // root as its containing folder. The space in its name makes the file URL carry "%20", so
    // encoding is exercised too.
    QVERIFY(LibraryFixtures::writeCbz(m_library->path() + QStringLiteral("/a comic.cbz"), 1, 1));
    m_harness = std::make_unique<Harness>(*m_library);
    m_harness->showFolder(m_folder);
    // The folder holds a single comic, so row 0 is the one added above.
    m_harness->currentComic = m_harness->comics().index(0, 0);
}

void TestComicViewsConnections::cleanup()
{
    // Pending answers go first, then the harness, and last the library it was built from.
    ModalAnswer::clear();
    m_harness.reset();
    m_library.reset();
}

void TestComicViewsConnections::viewsManagerReachesEverySlot()
{
    Harness &h = *m_harness;
    // The views manager over a context of the harness's models, as the window builds it.
    ReadingListModel lists;
    ReadingListModelProxy listProxy;
    TessaryHistoryController history;
    auto host = std::make_unique<QWidget>();
    LibraryWindowActions actions;
    actions.createActions(host.get(), &h.settings());
    actions.applyTheme(ThemeManager::instance().currentTheme());
    HeaderModel header(actions.backAction, actions.forwardAction, actions.optionsAction, actions.serverConfigAction,
                       actions.helpAboutAction, actions.toggleFullScreenAction, actions.gridViewAction,
                       actions.flowViewAction, actions.infoViewAction);
    LibraryContext context(&h.settings(), &actions, &history, &header,
                           LibraryContext::Models { &h.comics(), &h.folders(), &h.folderProxy(), &lists, &listProxy });
    auto *toolbar = new QToolBar;
    auto *manager = new TessaryContentViewsManager(&h.settings(), &context, toolbar, nullptr, host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->addWidget(manager->comicsViewsStack(), 1);
    layout->addWidget(toolbar);

    // A failed string-based connect is reported only at the moment of connecting, so both the
    // warning check and the log capture must be in place before the coordinator is handed over.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No such slot|No such signal")));
    LogCapture log(Tessary::LogLevel::Warn);
    manager->setComicManagementCoordinator(h.coordinator());
    QCOMPARE(log.linesContaining(QStringLiteral("No such")), QStringList());

    ComicsView *view = manager->comicsView();
    QVERIFY(view);
    QTemporaryDir empty;
    // An empty folder holds no viewer to launch, so opening a comic ends in a message box whatever
    // is installed on the machine.
    h.coordinator()->setViewerFolder(empty.path());
    // Each call arms one new answer. It has to be armed before the signal is emitted, because the
    // box opens and closes inside the emit; the checks read the result straight after it.
    const auto notFound = [] {
        return ModalAnswer::when<QMessageBox>([](QMessageBox *box, ModalAnswer::Seen &seen) {
            seen.title = box->windowTitle();
            box->accept();
        });
    };
    // selected: the current comic, opened in a viewer that is not there.
    auto seen = notFound();
    emit view->selected(0);
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Tessary not found"));
    // openComic: the same for a comic handed over.
    seen = notFound();
    emit view->openComic(*h.comics().getComic(h.comics().index(0, 0)), ComicModel::Folder);
    QVERIFY(seen->seen);
    // customComicCoverRequested: a file that is no image.
    QTemporaryDir files;
    // The name has an image's extension and the content is plain text, so the name alone cannot
    // decide the outcome.
    const QString text = files.filePath(QStringLiteral("words.png"));
    QVERIFY(LibraryFixtures::writeFile(text, "words"));
    seen = notFound();
    emit view->customComicCoverRequested(ComicId(m_comic), text);
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Invalid image"));
    // The two drops: a copy and a move into the library root.
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    // One source file serves both drops: the copy leaves it in place and the move then takes it
    // away.
    const QString dropped = files.filePath(QStringLiteral("new.cbz"));
    QVERIFY(LibraryFixtures::writeCbz(dropped, 1, 7));
    emit view->copyComicsToCurrentFolder({ { dropped, QStringLiteral("/") } });
    QVERIFY(imports.wait(30000));
    QVERIFY(QFile::exists(m_library->path() + QStringLiteral("/new.cbz")));
    // Clears the copy's result, so that the move does not meet a file of the same name at its
    // destination.
    QVERIFY(QFile::remove(m_library->path() + QStringLiteral("/new.cbz")));
    emit view->moveComicsToCurrentFolder({ { dropped, QStringLiteral("/") } });
    // The spy still holds the copy's signal, so the move's brings the count to 2 and is found at
    // index 1.
    QTRY_COMPARE_WITH_TIMEOUT(imports.size(), 2, 30000);
    QVERIFY(!QFile::exists(dropped));
    QCOMPARE(imports.at(1).at(0).toULongLong(), 0ULL);
    // The host was declared before the actions, the header and the context, so at the end of the
    // scope it would be destroyed after them. Resetting it here takes down the widgets laid out in
    // it while what they were given still exists.
    host.reset();
}

void TestComicViewsConnections::revealedByTheFileManager()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("No session bus");
    FakeFileManager fileManager;
    // The object is exported before the name is claimed, so whoever finds the service also finds
    // the object. Claiming the name fails if another application already owns it.
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    UrlCatcher catcher;
    // Without this handler a fallback would start a real program on the desktop; with it, the
    // fallback is recorded and can be ruled out below.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    m_harness->coordinator()->openContainingFolderOfCurrentComic();
    QTRY_COMPARE_WITH_TIMEOUT(fileManager.shown.size(), 1, 30000);
    // The file manager receives a URI, so it is decoded before the comparison: "a%20comic.cbz"
    // becomes "a comic.cbz".
    QCOMPARE(QUrl(fileManager.shown.first()).toLocalFile(), m_library->path() + QStringLiteral("/a comic.cbz"));
    QCOMPARE(catcher.opened, QList<QUrl>());
    // The handler is registered for the whole process while the catcher is a local, so it must go
    // before the function returns. Giving up the bus name likewise leaves the next test without a
    // file manager.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

void TestComicViewsConnections::folderOpenedWithoutAFileManager()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    m_harness->coordinator()->openContainingFolderOfCurrentComic();
    QTRY_COMPARE_WITH_TIMEOUT(catcher.opened.size(), 1, 30000);
    // Expects the URL of the directory, not of the comic, since this route cannot point at a
    // single file.
    QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile(m_library->path()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The window-modal progress of a copy as a person sees it, held at its
// second file (a pipe the test writes only once it has looked).
void TestComicViewsConnections::copyProgressOnScreen()
{
    Harness &h = *m_harness;
    h.window()->setWindowTitle(QStringLiteral("Library"));
    h.window()->resize(900, 600);
    QVERIFY(DisplayTest::showAndWait(h.window()));
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("first.cbz"));
    QVERIFY(LibraryFixtures::writeCbz(first, 1, 3));
    const QString pipe = files.filePath(QStringLiteral("second.cbz"));
    // Opening a pipe for reading blocks until someone opens it for writing, which stops the copy
    // at its second item for as long as the test needs.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    // This must return while the copy is still running: the pipe's writer is opened further down
    // on this same thread, so a copy made here would wait for ever.
    h.coordinator()->copyAndImportComicsToCurrentFolder(
            { { first, QStringLiteral("/") }, { pipe, QStringLiteral("/") } });
    // The guarded pointer becomes null when the dialog is destroyed, which the last check waits
    // for.
    QPointer<QProgressDialog> dialog = h.window()->findChild<QProgressDialog *>();
    QVERIFY(dialog);
    // A value of 1 means that the first file is done and the second is waiting on the pipe, so the
    // picture is the same in every run.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible() && dialog->value() == 1, 30000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog, TestSupport::windowWaitMs));
    dialog->repaint();
    QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("copying-comics")).isEmpty());
    QCOMPARE(DisplayTest::clippedTexts(dialog), QStringList());
    QCOMPARE(dialog->accessibleName(), QStringLiteral("Copying comics..."));
    QVERIFY(dialog->width() >= 350);
    {
        // Closing the writer at the end of this block gives the reader its end of file; until then
        // the copy could not finish.
        QFile writer(pipe);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write("end");
    }
    QVERIFY(imports.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

QTEST_MAIN(TestComicViewsConnections)
#include "tst_comicviewsconnections.moc"
