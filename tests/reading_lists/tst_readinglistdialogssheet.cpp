// The lists side bar's dialogs and the export's progress dialog on a real
// display, in the light and the dark theme, one screenshot each, kept for a
// person to judge; the test checks that no text is cut off.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "listsfixture.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "reading_lists/addlabeldialog.h"
#include "reading_lists/delayedprogressdialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/smartlistdialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

class TestReadingListDialogsSheet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ListsFixture::Library> m_library;
    bool m_dark = false;

    void shoot(QWidget *dialog, const QString &name)
    {
        QVERIFY(DisplayTest::showAndWait(dialog));
        QTest::qWait(100);
        const QStringList clipped = DisplayTest::clippedTexts(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // A corner shows the dialog's own background, dark on the dark desktop.
        const QColor background = dialog->grab().toImage().pixelColor(dialog->width() - 3, dialog->height() - 3);
        QCOMPARE(background.lightness() < 128, m_dark);
        QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    }

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        m_library = std::make_unique<ListsFixture::Library>();
        QVERIFY(m_library->create(
                { CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }));
        ReadingListModel &model = m_library->model;
        const QModelIndex series = model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Series"));
        QVERIFY(model.addListFolder(ListFolderKind::ReadingList, series, QStringLiteral("Crossovers")).isValid());
        QVERIFY(model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Events")).isValid());
        model.addReadingList(QStringLiteral("Civil War"), {});
    }
    void cleanupTestCase() { m_library.reset(); }

    void sheet_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void sheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        m_dark = themeName == QLatin1String("dark");
        useDesktopPaletteFor(themeName);
        LibraryWidgetsTest::useBuiltinTheme(themeName);
        const QString suffix = QLatin1Char('_') + themeName;

        {
            SmartListDialog dialog(nullptr, QStringLiteral("Unread Saga"), QStringLiteral("series:Saga read:false"));
            shoot(&dialog, QStringLiteral("smart_list") + suffix);
        }
        {
            NewListFolderDialog dialog;
            dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Summer events"));
            shoot(&dialog, QStringLiteral("new_folder") + suffix);
        }
        {
            MoveToFolderDialog dialog(&m_library->model, m_library->item(QStringLiteral("Civil War")));
            auto *tree = dialog.findChild<QTreeWidget *>();
            tree->setCurrentItem(tree->findItems(QStringLiteral("Crossovers"), Qt::MatchRecursive).value(0));
            shoot(&dialog, QStringLiteral("move_to_folder") + suffix);
        }
        {
            AddLabelDialog dialog;
            dialog.findChild<QLineEdit *>()->setText(QStringLiteral("To read next"));
            shoot(&dialog, QStringLiteral("add_label") + suffix);
        }
        {
            QWidget window;
            window.resize(640, 420);
            QVERIFY(DisplayTest::showAndWait(&window));
            QPointer<DelayedProgressDialog> progress(
                    new DelayedProgressDialog(&window, QStringLiteral("Exporting reading list..."), 40));
            progress->setValue(17);
            QTRY_VERIFY_WITH_TIMEOUT(progress->progressDialog() && progress->progressDialog()->isVisible(), 10000);
            shoot(progress->progressDialog(), QStringLiteral("export_progress") + suffix);
            progress->finish({});
            QTRY_VERIFY_WITH_TIMEOUT(progress.isNull(), 10000);
        }
    }
};

QTEST_MAIN(TestReadingListDialogsSheet)
#include "tst_readinglistdialogssheet.moc"
