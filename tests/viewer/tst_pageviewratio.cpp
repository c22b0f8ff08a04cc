// The page view on a screen of device pixel ratio 2: the page is made at
// the label's size in device pixels and the label does not stretch it.

#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Runs the viewer on a simulated screen of ratio 2 and compares logical sizes with real pixels,
// once per scaling method. main() describes that screen in a JSON file for Qt's offscreen platform
// and has to do so before the application object exists. A row then loads its settings into the
// shared configuration, opens a comic and measures the label.
class TestPageViewRatio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Tessary::prepareViewerApplication(); }

    void pageAtDevicePixels_data()
    {
        QTest::addColumn<int>("method");
        for (int method : { 0, 1, 2, 3 })
            QTest::addRow("method %d", method) << method;
    }
    void pageAtDevicePixels()
    {
        QFETCH(int, method);
        QTemporaryDir dir;
        const QString comic = dir.filePath(QStringLiteral("two.cbz"));
        QVERIFY(ViewerFixtures::writeComic(comic, 2));
        QSettings settings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        settings.clear();
        settings.setValue(QStringLiteral("FITMODE"), 4);
        settings.setValue(QStringLiteral("SCALING_METHOD"), method);
        Tessary::Configuration::instance().load(&settings);
        {
            // The inner block destroys the viewer while the settings object it was configured from
            // still exists.
            Viewer viewer;
            viewer.resize(400, 300);
            viewer.show();
            // If the screen description were not taken up, the ratio would be 1 and the sizes
            // below would say nothing about scaling.
            QCOMPARE(viewer.devicePixelRatioF(), 2.0);
            viewer.open(comic, 0);
            QVERIFY(QTest::qWaitFor([&] { return viewer.isShowingPage(); }, 10000));
            QLabel *label = viewer.pageLabel();
            QVERIFY(!label->hasScaledContents());
            // Fitting the height of 300 gives 200x300 logical pixels, or 400x600 at ratio 2.
            QCOMPARE(label->size(), QSize(200, 300));
            QCOMPARE(label->pixmap().size(), QSize(400, 600));
            QCOMPARE(label->pixmap().devicePixelRatio(), 2.0);
        }
        Tessary::Configuration::instance().load(nullptr);
    }
};

int main(int argc, char **argv)
{
    const QString config = QDir::temp().filePath(QStringLiteral("screens-ratio-2.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":2}]})");
    file.close();
    // QApplication picks its platform when it is constructed, so the variable is set and the file
    // closed before that. QTEST_MAIN would leave no room for this.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestPageViewRatio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageviewratio.moc"
