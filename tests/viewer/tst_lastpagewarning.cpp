// The "Last page!" warning in a folder of comics as a reader meets it: a
// turn past the last page warns once, the second turn opens the next comic,
// and neither another comic nor a jump in between carries the warning over.

#include "testsupport.h"
#include "viewer/viewerfixtures.h"

#include "dialogs/gotodialog.h"
#include "mainwindowviewer.h"
#include "pageview/notificationslabelwidget.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Tessary::MainWindowViewer;

class TestLastPageWarning : public QObject
{
    Q_OBJECT

private:
    // Shared by all rows: the comics are written once in initTestCase, and each row opens "a.cbz"
    // from here in a window of its own. Their names set which comic follows which.
    QTemporaryDir m_dir;

    // The comic on screen, "a", "b" or "c".
    static QString comicShown(MainWindowViewer *window)
    {
        return QFileInfo(window->currentComicPath()).completeBaseName();
    }

    // Waits up to ten seconds until the first page drawn is the one the page buffer is at, and
    // returns false on timeout. With no page drawn, value(0, -1) yields -1, which matches no page
    // index.
    static bool pageShown(MainWindowViewer *window)
    {
        return QTest::qWaitFor([&] {
            const Viewer *view = window->pageView();
            return view->isShowingPage() && view->pageBuffer()->hasLoadedComic()
                    && view->currentPixmapPages().value(0, -1) == view->pageBuffer()->getIndex();
        }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
        // With four pages, the page 2 that the go-to step picks is neither the first nor the last.
        for (const char *name : { "a.cbz", "b.cbz", "c.cbz" })
            QVERIFY(ViewerFixtures::writeComic(m_dir.filePath(QLatin1String(name)), 4, QSize(120, 180)));
    }

    // E End, H Home, G the go-to dialog to page 2, R Right (next page), N the
    // next-comic action. After each step: the comic shown, "!" when the
    // warning came up in that step.
    void warningAfterEveryReset_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("seen");

        // E goes to the last page, the first R stays in "a" and warns, and the second R opens "b".
        QTest::newRow("second Right moves on") << "ERR" << "a a! b";
        QTest::newRow("the next comic warns again") << "ERRER" << "a a! b b b!";
        // Here the warning is pending when N opens "b". If it carried over, the last R would open
        // "c" instead of giving "b!".
        QTest::newRow("next comic opened after the warning") << "ERNER" << "a a! b b b!";
        QTest::newRow("Home and End in between") << "ERHERR" << "a a! a a a! b";
        // The jump to page 2 and back to the end drops the pending warning, so the next R warns
        // again and only the one after it opens "b".
        QTest::newRow("a go-to in between") << "ERGERR" << "a a! a a a! b";
    }

    void warningAfterEveryReset()
    {
        QFETCH(QString, steps);
        QFETCH(QString, seen);

        // Done before the window is constructed, so that it starts without settings stored during
        // an earlier row.
        QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).clear();
        auto window = std::make_unique<MainWindowViewer>();
        window->show();
        window->openComicFromPath(m_dir.filePath(QStringLiteral("a.cbz")));
        QVERIFY(pageShown(window.get()));
        NotificationsLabelWidget *notice = window->pageView()->notificationsLabel();

        // QVERIFY2 returns from the lambda only: a missing action is recorded as a failure, but
        // the loop over the steps goes on.
        const auto trigger = [&](const char *id) {
            QAction *action = window->actionById(QLatin1String(id));
            QVERIFY2(action, id);
            action->trigger();
        };
        QStringList results;
        for (const QChar step : steps) {
            // Hiding and emptying the label before each step keeps an earlier warning from being
            // counted again; in "ERR" the last result must be "b", not "b!".
            notice->hide();
            notice->setText(QString());
            const QString before = comicShown(window.get());
            switch (step.toLatin1()) {
            case 'E':
                trigger("GO_TO_LAST_PAGE_ACTION_T");
                break;
            case 'H':
                trigger("GO_TO_FIRST_PAGE_ACTION_T");
                break;
            case 'R':
                trigger("NEXT_ACTION_T");
                break;
            case 'N':
                trigger("OPEN_NEXT_COMIC_ACTION_T");
                break;
            case 'G': {
                GoToDialog *dialog = window->pageView()->goToDialog();
                trigger("GO_TO_PAGE_ACTION_T");
                QTRY_VERIFY(dialog->isVisible());
                // The field takes page numbers from 1, the page buffer counts from 0: typing 2
                // leads to index 1.
                QTest::keyClicks(dialog->pageField(), QStringLiteral("2"));
                dialog->goTo();
                QTRY_COMPARE(window->pageView()->pageBuffer()->getIndex(), 1);
                break;
            }
            default:
                QFAIL("unknown step");
            }
            // Read before the waits below, since they run the event loop and the label may change
            // meanwhile.
            const bool warned = notice->isVisible() && notice->text() == QStringLiteral("Last page!");
            // N waits for loading even if the path shown has not changed.
            if (comicShown(window.get()) != before || step == QLatin1Char('N'))
                QTRY_VERIFY(window->pageView()->pageBuffer()->hasLoadedComic());
            // The next step must start from a page that is really on screen, or it could act while
            // the previous turn is still under way.
            QVERIFY2(pageShown(window.get()), qPrintable(QStringLiteral("after step %1").arg(step)));
            results << comicShown(window.get()) + (warned ? QStringLiteral("!") : QString());
        }
        // One entry per step, so a mismatch shows at which step the comic or the warning went
        // astray.
        QCOMPARE(results.join(QLatin1Char(' ')), seen);
        window->close();
    }
};

QTEST_MAIN(TestLastPageWarning)
#include "tst_lastpagewarning.moc"
