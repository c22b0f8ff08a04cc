/*
 * Drives the folder coordinator against a real library on disk and checks that the cover file, the
 * customImage column and the folder model always tell the same story. A cover is set from an image
 * path, given directly or chosen in a dialog, and reset for the current folder or for an id with
 * its library path. The error cases use an unreadable image, a foreign library and a database
 * trigger that makes folder updates fail. Message boxes and file dialogs are answered by
 * ModalAnswer, whose answers must be set before the call that opens them.
 */
#include "folderlibraryfixture.h"

#include "support/modalanswer.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns the path, or an empty string if saving failed, so a caller can check the result. The
// format follows from the file suffix.
QString writeImage(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The pixels of a new QImage are not initialised, so they are filled before saving.
    image.fill(Qt::darkCyan);
    return image.save(path) ? path : QString();
}

// The roles of the dataChanged signals, one string per signal.
QStringList changedRoles(const QSignalSpy &spy)
{
    QStringList roles;
    for (const QList<QVariant> &arguments : spy) {
        QStringList one;
        // Argument 2 of dataChanged is the list of roles. A signal sent without roles gives an
        // empty string here and still counts as one entry.
        for (int role : arguments.at(2).value<QList<int>>())
            one << QString::number(role);
        roles << one.join(QLatin1Char(','));
    }
    return roles;
}

} // namespace

// Each test builds its own library in a temporary folder, so ids, files and triggers do not reach
// the next one.
class TestFolderCovers : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after every test function, also after one that failed and returned early.
    void cleanup() { ModalAnswer::clear(); }

    void setAndReset();
    void chosenInTheFileDialog();
    void notAnImage();
    void anotherLibrary();
    void failedWriteOnResetKeepsTheCover();
    void failedWriteOnSetLeavesNoFile();
};

void TestFolderCovers::setAndReset()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Beta/Inner"));
    const QString image = writeImage(fixture.dir.path() + QStringLiteral("/cover.png"), QSize(300, 600));
    QVERIFY(!image.isEmpty());
    // The path is spelt out here, so the place and name of the file on disk are fixed by this
    // test; the other tests get it from folderCoverPath.
    const QString coverFile = fixture.library + QStringLiteral("/.tessarylibrary/covers/folders/%1.jpg").arg(id);
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);

    fixture.coordinator->setFolderCover(id, fixture.library, image);
    QVERIFY(QFileInfo(coverFile).isFile());
    // 300 x 600 is enlarged by 1.6 on both sides to 480 x 960, so the shape is kept and nothing is
    // cropped.
    QCOMPARE(QImage(coverFile).size(), QSize(480, 960));
    // The column holds the path from the covers folder on, not a full path, so it stays right when
    // the library is moved.
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QStringLiteral("/folders/%1.jpg").arg(id));
    // Exactly one signal with exactly one role.
    QCOMPARE(changedRoles(changed), QStringList({ "260" }));
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), fixture.folder(QStringLiteral("/Beta/Inner")));

    // Drops the signal from setting the cover, so the count below belongs to the reset alone.
    changed.clear();
    // The coordinator asks for the current folder through a callback that reads this member, so it
    // must be set before the call.
    fixture.current = fixture.folder(QStringLiteral("/Beta/Inner"));
    fixture.coordinator->resetCurrentFolderCover();
    QVERIFY(!QFileInfo::exists(coverFile));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), fixture.folder(QStringLiteral("/Beta/Inner")));
}

void TestFolderCovers::chosenInTheFileDialog()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));
    const QString image = writeImage(fixture.dir.path() + QStringLiteral("/wide.png"), QSize(800, 400));
    fixture.current = fixture.folder(QStringLiteral("/Alpha"));

    ModalAnswer::Scope answers;
    QString caption;
    // The caption is filled in through the pointer when the dialog is answered, so it can be
    // compared only after the call below.
    answers.chooseFile(image, &caption);
    fixture.coordinator->selectAndSetCurrentFolderCover();

    QCOMPARE(caption, QStringLiteral("Select custom cover"));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QStringLiteral("/folders/%1.jpg").arg(id));
    // A wide image this time, made smaller: 800 x 400 times 0.8 is 640 x 320.
    QCOMPARE(QImage(folderCoverPath(fixture.model.dataPath(), id)).size(), QSize(640, 320));

    // Cancelled: nothing changes.
    answers.chooseFile(QString());
    fixture.coordinator->selectAndSetCurrentFolderCover();
    QVERIFY(answers.allGiven());
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QStringLiteral("/folders/%1.jpg").arg(id));
}

void TestFolderCovers::notAnImage()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));
    const QString text = fixture.dir.path() + QStringLiteral("/notes.png");
    // The suffix says PNG but the content does not, so the file has to be judged by reading it and
    // not by its name.
    QVERIFY(LibraryFixtures::writeFile(text, "not a picture"));

    ModalAnswer::Scope answers;
    answers.answerEveryMessage();
    fixture.coordinator->setFolderCover(id, fixture.library, text);
    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().at(0).title, QStringLiteral("Invalid image"));
    QCOMPARE(answers.messages().at(0).text, QStringLiteral("The selected file is not a valid image."));
    QCOMPARE(answers.messages().at(0).icon, QMessageBox::Warning);
    // The refusal must leave no trace, neither a file nor a value in the column.
    QVERIFY(!QFileInfo::exists(folderCoverPath(fixture.model.dataPath(), id)));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QString());
}

// An id means something only within its own library. The same number sent with another library's
// path must not touch the folder that has it here.
void TestFolderCovers::anotherLibrary()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));
    const QString image = writeImage(fixture.dir.path() + QStringLiteral("/cover.png"), QSize(300, 600));
    fixture.coordinator->setFolderCover(id, fixture.library, image);
    const QString coverFile = folderCoverPath(fixture.model.dataPath(), id);
    QVERIFY(QFileInfo::exists(coverFile));

    const QString other = fixture.dir.path() + QStringLiteral("/Other");
    QVERIFY(!fixture.coordinator->folderIndexInCurrentLibrary(id, other).isValid());
    // The same library, spelt with a trailing slash, is this one.
    QVERIFY(fixture.coordinator->folderIndexInCurrentLibrary(id, fixture.library + QLatin1Char('/')).isValid());
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    fixture.coordinator->resetFolderCover(id, other);
    fixture.coordinator->setFolderCover(id, other, image);
    // Both calls must be ignored. If they were not, the second would put back the cover that the
    // first removed, and the checks on file and column alone could still pass.
    QCOMPARE(changed.count(), 0);
    QVERIFY(QFileInfo::exists(coverFile));
    // A refused call must not create the other library's folder either.
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QStringLiteral("/folders/%1.jpg").arg(id));
}

// When the row cannot be changed, the cover file has to stay, or customImage would point to a file
// that is gone.
void TestFolderCovers::failedWriteOnResetKeepsTheCover()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));
    const QString image = writeImage(fixture.dir.path() + QStringLiteral("/cover.png"), QSize(300, 600));
    fixture.coordinator->setFolderCover(id, fixture.library, image);
    const QString coverFile = folderCoverPath(fixture.model.dataPath(), id);
    QVERIFY(QFileInfo::exists(coverFile));
    // Added only after the cover is set, because the trigger would make that first write fail as
    // well.
    QVERIFY(fixture.failFolderUpdates());

    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    fixture.coordinator->resetFolderCover(id, fixture.library);
    QVERIFY(QFileInfo::exists(coverFile));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QStringLiteral("/folders/%1.jpg").arg(id));
    // The copy held by the model is checked too, as it could have been cleared although the
    // database refused.
    QCOMPARE(fixture.model.getFolder(fixture.folder(QStringLiteral("/Alpha"))).customImage,
             QStringLiteral("/folders/%1.jpg").arg(id));
    QCOMPARE(changed.count(), 0);
}

// The reverse case: the row refuses the new cover, so a file that no row names must not be left
// behind.
void TestFolderCovers::failedWriteOnSetLeavesNoFile()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));
    const QString image = writeImage(fixture.dir.path() + QStringLiteral("/cover.png"), QSize(300, 600));
    QVERIFY(fixture.failFolderUpdates());

    ModalAnswer::Scope answers;
    // The error is reported in a message box, which needs its answer prepared before the call.
    answers.answerEveryMessage();
    fixture.coordinator->setFolderCover(id, fixture.library, image);
    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().at(0).title, QStringLiteral("Error saving cover"));
    QCOMPARE(answers.messages().at(0).text, QStringLiteral("There was an error saving the cover image."));
    QVERIFY(!QFileInfo::exists(folderCoverPath(fixture.model.dataPath(), id)));
    QCOMPARE(fixture.column(QStringLiteral("customImage"), id), QString());
}

// The fixture owns a QWidget, so this test needs a full application object, unlike a test that
// only handles data.
QTEST_MAIN(TestFolderCovers)
#include "tst_foldercovers.moc"
