// The main window where the platform reports no screen at all: the default
// size is taken from a 1024 x 600 screen.

#include "viewer/viewerfixtures.h"

#include "mainwindowviewer.h"
#include "viewerstartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTest>

// Starts the program on an offscreen platform whose configuration lists no screens, then checks
// where a new main window places itself. The configuration is written and named in the environment
// before QApplication exists, because its constructor loads the platform plugin.
class TestMainWindowNoScreen : public QObject
{
    Q_OBJECT

private slots:
    void assumedScreen()
    {
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
        QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).clear();
        if (!QGuiApplication::screens().isEmpty())
            QSKIP("the platform made up a screen");
        Tessary::MainWindowViewer window;
        // Works out to (336, 28): 1024 - 352 = 672, halved, and 600 - 504 - 40 = 56, halved.
        QCOMPARE(window.pos(), QPoint((1024 - 352) / 2, (600 - 504 - 40) / 2));
        QCOMPARE(window.size(), QSize(352, 504));
    }
};

int main(int argc, char **argv)
{
    const QString config = QDir::temp().filePath(QStringLiteral("no-screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens":[]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestMainWindowNoScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindownoscreen.moc"
