// The what's-new dialog: shown once per version through
// "LAST_VERSION_INSTALLED" of the shared settings file, the built-in release
// notes in the theme's colours, its rounded surface and its size.

#include "dialogstestsupport.h"

#include "gui/dialogs/whatsnewdialog.h"
#include "util/systeminfo.h"
#include "support/windowwait.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

using namespace Tessary;

namespace {

// Comes from the build, so the expectations below follow a version change without being edited.
const QString version = QStringLiteral(TESSARY_VERSION);

// Each call gives a new object that lives until the end of the statement using it. Its destructor
// writes pending changes to the file, so a value set in one statement is there for the next
// reader.
QSettings commonSettings()
{
    return QSettings(commonSettingsFilePath(), QSettings::IniFormat);
}

} // namespace

class TestWhatsNewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DialogsTest::nameTheApplication();
        DialogsTest::useBuiltinTheme(QStringLiteral("light"));
    }

    // File name and folder are compared separately, and both folders go through absolutePath so
    // that different spellings of one path do not matter.
    void sharedFileLiesInTheSharedFolder()
    {
        QCOMPARE(QFileInfo(commonSettingsFilePath()).fileName(), QStringLiteral("TessaryCommon.ini"));
        QCOMPARE(QFileInfo(commonSettingsFilePath()).absolutePath(), QDir(sharedDataFolderPath()).absolutePath());
        QVERIFY(sharedDataFolderPath().endsWith(QLatin1String("/Tessary")));
    }

    void shownOncePerVersion_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        // An invalid QVariant means that the key is not written at all. The last row differs from
        // it: there the key exists and holds an empty string.
        QTest::newRow("nothing stored") << QVariant() << true;
        QTest::newRow("this version") << QVariant(version) << false;
        QTest::newRow("an older version") << QVariant(QStringLiteral("10.5.0")) << true;
        // With ".1" appended the stored text still begins with the current version, so this row
        // fails if the check becomes a prefix comparison.
        QTest::newRow("another build of it") << QVariant(version + QStringLiteral(".1")) << true;
        QTest::newRow("empty") << QVariant(QString()) << true;
    }

    void shownOncePerVersion()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        // The file outlasts a row, and the function under test writes to it. Without the removal
        // the "nothing stored" row could find a version left by an earlier run.
        QFile::remove(commonSettingsFilePath());
        if (stored.isValid())
            commonSettings().setValue(QStringLiteral("LAST_VERSION_INSTALLED"), stored);

        QWidget parent;
        QPointer<WhatsNewDialog> dialog = showWhatsNewIfNewVersion(&parent);
        QCOMPARE(!dialog.isNull(), shown);
        // Stored right after showing, not on closing.
        QCOMPARE(commonSettings().value(QStringLiteral("LAST_VERSION_INSTALLED")).toString(), version);
        if (dialog) {
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->parentWidget(), &parent);
        }

        // The next start, of either program, shows nothing.
        QVERIFY(!showWhatsNewIfNewVersion(&parent));
        if (dialog) {
            dialog->close();
            // Waiting here shows that closing is enough to delete the dialog; otherwise its parent
            // would delete it at the end of the function and hide the difference.
            QTRY_VERIFY(dialog.isNull());
        }
    }

    void closeButtonClosesAndTheDialogGoes()
    {
        QPointer<WhatsNewDialog> dialog = showWhatsNewDialog(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), TestSupport::windowWaitMs));
        QCOMPARE(dialog->closeButton()->size(), QSize(44, 44));
        // The button keeps the same distance from the top and the right edge of the 720 wide
        // surface: 656 + 44 = 700, which leaves 20.
        QCOMPARE(dialog->closeButton()->pos(), QPoint(656, 20));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
    }

    // The surface is 720 x 640; the dialog adds the shadow's overhang.
    void surfaceAndShadow()
    {
        // The dialog is not shown in this test, so the sizes below must already hold after
        // construction.
        WhatsNewDialog dialog;
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
        // Found by object name, so renaming the surface in the dialog breaks this lookup.
        auto *surface = dialog.findChild<QWidget *>(QStringLiteral("roundedCornersDialogSurface"));
        QVERIFY(surface);
        QCOMPARE(surface->size(), QSize(720, 640));
        QCOMPARE(dialog.scrollArea()->size(), QSize(720, 640));
        // Blur 36 and offset (3, 6) reach past every side of the surface.
        const QMargins margins = dialog.layout()->contentsMargins();
        // The offset pushes the shadow right and down, so those margins must be the larger ones.
        // If the blur reached a full 36 on each side, for example, left and right would be 33 and
        // 39, top and bottom 30 and 42.
        QVERIFY(margins.left() > 0 && margins.top() > 0 && margins.right() > margins.left()
                && margins.bottom() > margins.top());
        QCOMPARE(dialog.size(), QSize(720 + margins.left() + margins.right(), 640 + margins.top() + margins.bottom()));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const Theme theme = ThemeManager::instance().currentTheme();
        const QColor background = theme.whatsNewDialog.backgroundColor;
        QVERIFY(surface->styleSheet().contains(QStringLiteral("rgba(%1, %2, %3, 255); border-radius: 14px;")
                                                       .arg(background.red())
                                                       .arg(background.green())
                                                       .arg(background.blue())));
    }

    // The built-in change log starts with this version, and the page shows
    // it in the theme's colours, following theme changes.
    void builtInNotesInTheThemesColours()
    {
        WhatsNewDialog dialog;
        // Must come before the next check, since first() may not be called on an empty list.
        QVERIFY(!dialog.releaseNotes().blocks.isEmpty());
        // The whole first line is compared, so the newest heading has to be the bare version; a
        // date after it would fail here.
        QCOMPARE(dialog.releaseNotes().blocks.first().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("## ") + version);
        // The same dialog lives through both passes, so its text has to be rebuilt when the theme
        // changes. Dark comes first because the light theme is set at the start, which makes both
        // passes real changes and leaves light in place afterwards.
        for (const char *name : { "dark", "light" }) {
            const Theme theme = DialogsTest::useBuiltinTheme(QLatin1String(name));
            const WhatsNewDialogTheme &colors = theme.whatsNewDialog;
            const QString text = dialog.contentLabel()->text();
            QVERIFY(text.contains(QStringLiteral("color: %1; background-color: %2;")
                                          .arg(colors.contentTextColor.name(), colors.backgroundColor.name())));
            QVERIFY(text.contains(QStringLiteral("a { color: %1; }").arg(colors.linkColor.name())));
            QVERIFY(text.contains(QLatin1String("<div class=\"latest\">")));
            QVERIFY(dialog.contentLabel()->styleSheet().contains(colors.contentTextColor.name()));
            QVERIFY(!dialog.closeButton()->icon().isNull());
        }
        // With the format set explicitly, Qt does not have to guess from the text whether it is
        // HTML.
        QCOMPARE(dialog.contentLabel()->textFormat(), Qt::RichText);
        QVERIFY(dialog.contentLabel()->openExternalLinks());
    }
};

QTEST_MAIN(TestWhatsNewDialog)
#include "tst_whatsnewdialog.moc"
