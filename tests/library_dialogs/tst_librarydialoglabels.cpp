// What a screen reader hears from the labels of the library manager's
// dialogs: each label is read as the text it shows, in the states that show
// the texts that matter (the scraper's progress and descriptions, the server
// dialog with its address, the key dialog's instruction).

#include "cbl/cblfixtures.h"
#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library_options/optionsdialogfixture.h"
#include "reading_lists/listsfixture.h"
#include "support/accessiblelabels.h"

#include "cbl/cblimportdialog.h"
#include "cbl/cblmatchcomicdialog.h"
#include "comic_vine/apikeydialog.h"
#include "comic_vine/comicvinedialog.h"
#include "comic_vine/scrapercoverpanel.h"
#include "comic_vine/scraperscrolllabel.h"
#include "comic_vine/selectcomic.h"
#include "comic_vine/selectvolume.h"
#include "http/globalipaddresses.h"
#include "http/httplistener.h"
#include "http/tessaryhttpserver.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportcomicsinfodialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "library_dialogs/renamelibrarydialog.h"
#include "options/serverconfigdialog.h"
#include "organize_files/organizefilesdialog.h"
#include "properties_dialog/propertiesdialog.h"
#include "reading_lists/addlabeldialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/smartlistdialog.h"
#include "search/searchsyntaxdialog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using AccessibleLabels::own;
using AccessibleLabels::Shown;

// Created on the first call and kept until the program ends, so the library and the settings file
// in it serve all rows of both tests.
QString fixtureFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Just the path; initTestCase() creates the library there before a dialog is built on it.
QString libraryPath()
{
    return fixtureFolder() + QStringLiteral("/library");
}

// The pointer handed to own() keeps the dialog alive after this function returns, because the
// tests work on the result's root. The text goes along for problemsOf() to use.
Shown wizardShowingProgress()
{
    auto dialog = std::make_shared<ComicVineDialog>();
    dialog->showLoading(QStringLiteral("Looking for volume..."));
    return own(dialog, { QStringLiteral("Looking for volume...") });
}

Shown wizardWithDescriptions()
{
    auto dialog = std::make_shared<ComicVineDialog>();
    dialog->selectVolumePage()->coverPanel()->descriptionLabel()->setText(
            QStringLiteral("<p>About <a href=\"/saga/\">Saga</a></p>"));
    dialog->selectComicPage()->coverPanel()->descriptionLabel()->setText(QStringLiteral("<p>Issue one</p>"));
    // The texts listed are beginnings, not whole labels: "<p>About" stops before the link, with
    // the tag still in it.
    return own(dialog, { QStringLiteral("<p>About"), QStringLiteral("<p>Issue one") });
}

// The series field filled in, so its clear button shows.
Shown wizardSearchingASeries()
{
    auto dialog = std::make_shared<ComicVineDialog>();
    dialog->showSearchVolume(QStringLiteral("Saga"));
    return own(dialog);
}

// The server on a free loopback port and the dialog showing its address.
Shown serverDialogWithAddress()
{
    // Members are destroyed in reverse order, so the dialog goes before the server it was opened
    // beside.
    struct Held
    {
        std::unique_ptr<TessaryHttpServer> server;
        std::unique_ptr<ServerConfigDialog> dialog;
    };
    // Both tests build this dialog. Starting without a file means the server reads just the two
    // values written below, not what an earlier run left.
    QFile::remove(TessaryHttpServer::settingsFilePath());
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // which frees the port for the server; if it can't listen, port stays 0.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            port = probe.serverPort();
    }
    {
        // QSettings writes its values to disk at the latest when it is destroyed, so this block
        // has to end before the server is made and reads the file.
        QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        file.setValue(QStringLiteral("listener/port"), port);
    }
    auto held = std::make_shared<Held>();
    held->server = std::make_unique<TessaryHttpServer>();
    held->server->start();
    // An empty result has a null root, which the tests turn into a failure at QVERIFY(shown.root).
    // The other builders here report a failed setup in the same way.
    if (!held->server->isListening())
        return {};
    // A fixed address takes the place of the machine's own, so the label reads the same on any
    // network.
    held->dialog = std::make_unique<ServerConfigDialog>(nullptr, [] {
        return globalIpAddressTexts({ QHostAddress(QStringLiteral("192.168.1.20")) });
    });
    held->dialog->show();
    // The expected text ends at the colon because the port after it is picked anew on each call.
    return { held, held->dialog.get(), { QStringLiteral("http://192.168.1.20:") } };
}

Shown optionsDialog()
{
    // The fixture owns the dialog, so the fixture is what the result keeps alive while its root
    // points at the dialog inside.
    auto fixture = std::make_shared<OptionsTest::Fixture>();
    fixture->open();
    return { fixture, fixture->dialog.get(), {} };
}

Shown organizeFilesDialog()
{
    struct Held
    {
        // Declared before the dialog, which is given a pointer to it: the settings are ready first
        // and are destroyed last.
        QSettings settings { fixtureFolder() + QStringLiteral("/organize.ini"), QSettings::IniFormat };
        std::unique_ptr<OrganizeFilesDialog> dialog;
    };
    OrganizeFiles::ComicEntry entry;
    entry.comicId = 1;
    OrganizeFiles::setEntryFile(entry, libraryPath() + QStringLiteral("/saga1.cbz"));
    entry.series = QStringLiteral("Saga");
    entry.number = QStringLiteral("1");
    OrganizeFiles::Request request;
    request.mode = OrganizeFiles::RenameMode;
    request.libraryPath = libraryPath();
    request.comics = { entry };
    auto held = std::make_shared<Held>();
    held->dialog = std::make_unique<OrganizeFilesDialog>(request, &held->settings, nullptr);
    held->dialog->show();
    auto *pages = held->dialog->findChild<QStackedWidget *>(QStringLiteral("pages"));
    // Labels are read once the plan is up to date and the page with index 1 is in front, which
    // takes an event loop, hence the wait of up to 20 seconds. Testing pages first keeps the
    // lambda from using a null pointer.
    if (!pages || !QTest::qWaitFor([&] { return !held->dialog->isPlanOutdated() && pages->currentIndex() == 1; }, 20000))
        return {};
    return { held, held->dialog.get(), {} };
}

Shown moveToFolderDialog()
{
    struct Held
    {
        // The dialog works on this library's model, so the library comes first here and is
        // destroyed after the dialog.
        ListsFixture::Library library;
        std::unique_ptr<MoveToFolderDialog> dialog;
    };
    auto held = std::make_shared<Held>();
    if (!held->library.create({ CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }))
        return {};
    // "Shelf" gives the dialog a folder to offer, and "Loose" is the list to move. Both are added
    // before item() looks the list up, and the list's name is part of the expected label.
    held->library.model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Shelf"));
    held->library.model.addReadingList(QStringLiteral("Loose"), {});
    held->dialog = std::make_unique<MoveToFolderDialog>(&held->library.model, held->library.item(QStringLiteral("Loose")));
    return { held, held->dialog.get(), { QStringLiteral("Move \"Loose\" to:") } };
}

Shown matchComicDialog()
{
    DescriptiveComicMetadata metadata;
    metadata.series = QStringLiteral("Saga");
    metadata.number = QStringLiteral("5");
    auto dialog = std::make_shared<CblMatchComicDialog>(metadata, libraryPath(), std::nullopt);
    auto *pages = dialog->findChild<QStackedWidget *>();
    // The page with index 1 comes up some time after construction. Reading the labels earlier
    // would check the first page instead, so a wait that runs out gives an empty result.
    if (!QTest::qWaitFor([pages] { return pages->currentIndex() == 1; }, 30000))
        return {};
    return own(dialog);
}

// One row per dialog state, with the name shown in the test output and a function that builds it.
// Filling the table builds no dialog; that happens when a test calls the function, so a dialog
// lives for one test row. Both data-driven tests read this table, so a row added here is checked
// by both.
const QList<QPair<const char *, std::function<Shown()>>> &dialogs()
{
    static const QList<QPair<const char *, std::function<Shown()>>> rows {
        { "API key", [] {
             return own(std::make_shared<ApiKeyDialog>(),
                        { QStringLiteral("Before you can connect to Comic Vine, you need your own API key.") });
         } },
        { "Comic Vine, progress", wizardShowingProgress },
        { "Comic Vine, descriptions", wizardWithDescriptions },
        { "Comic Vine, series search", wizardSearchingASeries },
        { "server with its address", serverDialogWithAddress },
        { "options", optionsDialog },
        { "create library", [] { return own(std::make_shared<CreateLibraryDialog>()); } },
        { "add library", [] { return own(std::make_shared<AddLibraryDialog>()); } },
        { "rename library", [] { return own(std::make_shared<RenameLibraryDialog>()); } },
        { "export library", [] { return own(std::make_shared<ExportLibraryDialog>()); } },
        { "import library", [] { return own(std::make_shared<ImportLibraryDialog>()); } },
        { "export comics info", [] { return own(std::make_shared<ExportComicsInfoDialog>()); } },
        { "import comics info", [] { return own(std::make_shared<ImportComicsInfoDialog>()); } },
        { "properties", [] { return own(std::make_shared<PropertiesDialog>()); } },
        { "organize files", organizeFilesDialog },
        { "add label", [] { return own(std::make_shared<AddLabelDialog>()); } },
        { "new list folder", [] { return own(std::make_shared<NewListFolderDialog>()); } },
        { "smart list", [] {
             return own(std::make_shared<SmartListDialog>(nullptr, QStringLiteral("Good"), QStringLiteral("read:false")));
         } },
        { "move to folder", moveToFolderDialog },
        { "search syntax", [] { return own(std::make_shared<SearchSyntaxDialog>()); } },
        { "match to library comic", matchComicDialog },
        { "CBL import of a list", [] {
             return own(std::make_shared<CblImportDialog>(QStringLiteral("Saga"), QList<CblListEntry>(), libraryPath()));
         } },
    };
    return rows;
}

} // namespace

// labelsReadAsTheyShow() and controlsAreNamed() go through the same table of dialogs and differ in
// the check they run; coverIsNamedForItsPicture() takes one panel through its states instead. The
// library made in initTestCase() is shared by the rows and stays for the whole run.
class TestLibraryDialogLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        // mkpath() also succeeds for a folder that exists already. A failure here or below stops
        // the run before any dialog is built.
        QVERIFY(QDir().mkpath(ThemeTestSupport::localDataFolder()));
        QVERIFY(CblFixtures::createLibrary(
                libraryPath(), { CblFixtures::comic("saga1", "Saga", "1", "", "", "", "", true, "Image") }));
    }

    void labelsReadAsTheyShow_data()
    {
        // The rows carry an index into dialogs(), not the function itself, since an int needs no
        // registration as a test data type. "API key" is row 0 and "options" is row 5.
        QTest::addColumn<int>("row");
        for (int row = 0; row < dialogs().size(); ++row)
            QTest::newRow(dialogs().at(row).first) << row;
    }

    void labelsReadAsTheyShow()
    {
        QFETCH(int, row);
        // Kept in a local for the whole test: it holds the owner of the dialog, and root would
        // dangle once it is gone.
        const Shown shown = dialogs().at(row).second();
        QVERIFY(shown.root);
        const QStringList problems = AccessibleLabels::problemsOf(shown);
        // The problems are joined one per line, so a failing row prints its whole list at once.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Every button and field has a name of its own, without its label's colon.
    void controlsAreNamed_data() { labelsReadAsTheyShow_data(); }

    void controlsAreNamed()
    {
        QFETCH(int, row);
        // Builds the dialog afresh, so nothing done to it by the label test carries over.
        const Shown shown = dialogs().at(row).second();
        QVERIFY(shown.root);
        const QStringList problems = AccessibleLabels::misnamedControls(shown.root);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A cover box is named for its picture while it shows one, and reads
    // its text (or nothing) otherwise.
    void coverIsNamedForItsPicture()
    {
        QByteArray png;
        {
            // The block closes the buffer before png is used, leaving the encoded picture in the
            // byte array.
            QImage image(90, 140, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
        }
        ScraperCoverPanel panel;
        // The interface belongs to Qt's accessibility cache and must not be deleted here. The same
        // one is asked after each change, so its answers have to follow the label.
        QAccessibleInterface *cover = QAccessible::queryAccessibleInterface(panel.coverLabel());
        QVERIFY(cover);
        // Role and name are compared as a pair: a label that lost its picture but still called
        // itself a graphic would fail even with the right text.
        const auto heard = [cover] { return qMakePair(cover->role(), cover->text(QAccessible::Name)); };

        panel.setCover(png);
        QCOMPARE(heard(), qMakePair(QAccessible::Graphic, QStringLiteral("Cover")));
        panel.showLoading();
        QCOMPARE(heard(), qMakePair(QAccessible::StaticText, QStringLiteral("loading cover")));
        // The picture is put back before each state without one, so a name or role left over from
        // it would be noticed.
        panel.setCover(png);
        // These bytes can't be decoded as an image, so the box has to fall back to plain text,
        // here with nothing to read.
        panel.setCover(QByteArrayLiteral("no image"));
        QCOMPARE(heard(), qMakePair(QAccessible::StaticText, QString()));
        panel.setCover(png);
        panel.showNothingFound();
        QCOMPARE(heard(), qMakePair(QAccessible::StaticText, QString()));
        // Checks the panel's labels once more in the last state, where the cover box is empty.
        QVERIFY(AccessibleLabels::misreadLabels(&panel).isEmpty());
    }
};

QTEST_MAIN(TestLibraryDialogLabels)
#include "tst_librarydialoglabels.moc"
