// The API key dialog: what it stores, what it shows of a stored key, and the
// file it leaves behind (its own group, the other groups untouched, readable
// by its owner only).

#include "comic_vine/apikeydialog.h"
#include "comic_vine/comicvinesettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

// Compares the whole text, so a mnemonic "&" in a label would count. Returns null when nothing
// matches, and the callers use the result unchecked.
QPushButton *button(const QDialog &dialog, const QString &text)
{
    const auto buttons = dialog.findChildren<QPushButton *>();
    for (auto *candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The default "<absent>" comes back only when the key has no entry, which tells a key that was not
// stored from one stored as an empty string.
QString storedKey()
{
    QSettings settings(ComicVineSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(ComicVineSettings::group);
    return settings.value(ComicVineSettings::apiKeyKey, QStringLiteral("<absent>")).toString();
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// On Unix, permissions() also reports what the current user may do, as separate ReadUser and
// WriteUser flags. Masking them out lets a file of mode 0600 compare equal to ownerOnly.
QFileDevice::Permissions posixMode(const QString &path)
{
    return QFile::permissions(path)
            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
               | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
               | QFileDevice::ExeOther);
}

} // namespace

// Qt Test runs init() before each test function and each data row, so no case sees a key stored by
// an earlier one.
class TestApiKeyDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void storesTheKeyTrimmedAndOwnerOnly_data();
    void storesTheKeyTrimmedAndOwnerOnly();
    void prefillsAStoredKey();
    void acceptNeedsText();
    void cancelStoresNothing();
    void keepsTheOtherGroupsOfAnExistingFile();
};

void TestApiKeyDialog::initTestCase()
{
    // Both names appear in the path checked below, so they are set before it is asked for. The
    // other tests delete and write the file at that path.
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QVERIFY(ComicVineSettings::settingsFilePath().endsWith(
            QStringLiteral("/Tessary/TessaryLibrary/TessaryLibrary.ini")));
}

void TestApiKeyDialog::init()
{
    // The result is ignored because there may be no file yet. The tests that expect an empty field
    // or a disabled Accept button depend on this removal.
    QFile::remove(ComicVineSettings::settingsFilePath());
}

void TestApiKeyDialog::storesTheKeyTrimmedAndOwnerOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "test-key-0123"
                           << "test-key-0123";
    // Two leading spaces, a trailing space and a line feed must come off, leaving the same key as
    // in the first row.
    QTest::newRow("spaces and a line end around") << "  test-key-0123 \n"
                                                  << "test-key-0123";
}

void TestApiKeyDialog::storesTheKeyTrimmedAndOwnerOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    ApiKeyDialog dialog;
    QVERIFY(!dialog.parent());
    auto *edit = dialog.findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Paste here your Comic Vine API key"));
    QVERIFY(edit->text().isEmpty());

    // As the callers run it: modally, the user typing and accepting inside its loop.
    QMetaObject::invokeMethod(
            &dialog,
            [&dialog, edit, typed] {
                // This runs from the event loop that exec() starts, because the call was queued
                // before exec() blocks.
                edit->setText(typed);
                QTest::mouseClick(button(dialog, QStringLiteral("Accept")), Qt::LeftButton);
            },
            Qt::QueuedConnection);
    // Returns once the queued click has closed the dialog; without that click it would keep
    // waiting.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(storedKey(), stored);
    QCOMPARE(posixMode(ComicVineSettings::settingsFilePath()), ownerOnly);
}

void TestApiKeyDialog::prefillsAStoredKey()
{
    {
        // The block destroys this object before the dialog is built, which writes the key to the
        // file first.
        QSettings settings(ComicVineSettings::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(ComicVineSettings::group);
        settings.setValue(ComicVineSettings::apiKeyKey, QStringLiteral("test-key-4567"));
    }
    ApiKeyDialog dialog;
    QCOMPARE(dialog.findChild<QLineEdit *>()->text(), QStringLiteral("test-key-4567"));
    // A prefilled key counts as text, so it can be accepted without typing.
    QVERIFY(button(dialog, QStringLiteral("Accept"))->isEnabled());
}

void TestApiKeyDialog::acceptNeedsText()
{
    ApiKeyDialog dialog;
    auto *accept = button(dialog, QStringLiteral("Accept"));
    auto *edit = dialog.findChild<QLineEdit *>();
    QVERIFY(!accept->isEnabled());
    // One space is enough: the button follows whether the field is empty, not what trimming would
    // leave.
    edit->setText(QStringLiteral(" "));
    QVERIFY(accept->isEnabled());
    edit->clear();
    QVERIFY(!accept->isEnabled());
    const auto *info = dialog.findChild<QLabel *>();
    QVERIFY(info->openExternalLinks());
    QVERIFY(info->text().startsWith(
            QStringLiteral("Before you can connect to Comic Vine, you need your own API key.")));
}

void TestApiKeyDialog::cancelStoresNothing()
{
    ApiKeyDialog dialog;
    auto *edit = dialog.findChild<QLineEdit *>();
    QMetaObject::invokeMethod(
            &dialog,
            [&dialog, edit] {
                // Text is entered before cancelling, so there is something that could have been
                // stored.
                edit->setText(QStringLiteral("test-key-0123"));
                QTest::mouseClick(button(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
            },
            Qt::QueuedConnection);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(storedKey(), QStringLiteral("<absent>"));
}

void TestApiKeyDialog::keepsTheOtherGroupsOfAnExistingFile()
{
    const QString path = ComicVineSettings::settingsFilePath();
    {
        // Creates the file with a foreign group; leaving the block writes it out, so the
        // permissions below have a file to act on.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        settings.setValue(QStringLiteral("UI_LANGUAGE"), QStringLiteral("es"));
    }
    // Widens the mode to 0644, so the later ownerOnly check proves that saving narrowed it.
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    ApiKeyDialog dialog;
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("test-key-0123"));
    // Called directly, without an event loop; result() still reports the outcome.
    dialog.saveApiKey();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(storedKey(), QStringLiteral("test-key-0123"));
    QCOMPARE(posixMode(path), ownerOnly);
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("libraryConfig/UI_LANGUAGE")).toString(), QStringLiteral("es"));

    // A later rewrite of the file by another settings object keeps the mode.
    settings.setValue(QStringLiteral("libraryConfig/UI_LANGUAGE"), QStringLiteral("fr"));
    // Forces the write now. Otherwise the mode could be checked before the file is rewritten.
    settings.sync();
    QCOMPARE(posixMode(path), ownerOnly);
}

QTEST_MAIN(TestApiKeyDialog)
#include "tst_apikeydialog.moc"
