/*
 * Pins down which settings the viewer writes by itself, which values it answers for absent keys,
 * and how it keeps the recent files and the last used folders. Configuration is a single instance
 * shared by all the tests, while the ini file behind it is replaced for each one. Every test
 * therefore calls load() with the current QSettings before anything else. Several tests then
 * change that QSettings directly and expect the next call to Configuration to see the new value.
 */
#include "configuration.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Tessary::Configuration;

class TestViewerConfiguration : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before it, while the folder of its ini file still
    // exists.
    std::unique_ptr<QSettings> settings;

    QString iniPath() const { return dir.filePath(QStringLiteral("Tessary.ini")); }
    void openSettings()
    {
        settings = std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
    }

private slots:
    void init()
    {
        // The old file has to go before the settings are opened, or the keys of the previous test
        // would be read back and the counts of keys below would be wrong. This also runs once for
        // each data row.
        QFile::remove(iniPath());
        openSettings();
    }
    void cleanup() { settings.reset(); }

    void missingFileGetsExactlyTheTwelveDefaults()
    {
        Configuration::instance().load(settings.get());
        // Writes pending changes to the file, so that the second QSettings can judge what is
        // really stored.
        settings->sync();

        QSettings reread(iniPath(), QSettings::IniFormat);
        const QStringList expected = { "DOUBLE_PAGE", "FLOW_TYPE", "FULLSCREEN", "GO_TO_FLOW_SIZE",
                                       "MAG_GLASS_CIRCULAR", "MAG_GLASS_EDGE_EASE", "MAG_GLASS_RING",
                                       "MAG_GLASS_SIZE", "MAG_GLASS_ZOOM", "PATH", "QUICK_NAVI_MODE",
                                       "SHOW_TOOLBARS" };
        QStringList keys = reread.allKeys();
        // The list comparison depends on order, so the keys are sorted to match the alphabetical
        // list above.
        keys.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(reread.value("PATH").toString(), QStringLiteral("."));
        QCOMPARE(reread.value("GO_TO_FLOW_SIZE").toSize(), QSize(126, 200));
        QCOMPARE(reread.value("MAG_GLASS_SIZE").toSize(), QSize(350, 175));
        QCOMPARE(reread.value("MAG_GLASS_ZOOM").toDouble(), 0.5);
        QCOMPARE(reread.value("MAG_GLASS_RING").toBool(), true);
        QCOMPARE(reread.value("MAG_GLASS_EDGE_EASE").toBool(), true);
        QCOMPARE(reread.value("SHOW_TOOLBARS").toBool(), true);
        QCOMPARE(reread.value("MAG_GLASS_CIRCULAR").toBool(), false);
    }

    void presentKeysAreKept()
    {
        settings->setValue("PATH", "/comics");
        settings->setValue("SHOW_TOOLBARS", false);
        settings->setValue("MAG_GLASS_SIZE", QSize(10, 20));
        Configuration::instance().load(settings.get());
        QCOMPARE(settings->value("PATH").toString(), QStringLiteral("/comics"));
        QCOMPARE(settings->value("SHOW_TOOLBARS").toBool(), false);
        QCOMPARE(settings->value("MAG_GLASS_SIZE").toSize(), QSize(10, 20));
        QCOMPARE(settings->value("FULLSCREEN").toBool(), false);
        // The three keys set above are among the twelve defaults, so load() adds only the other
        // nine: 3 + 9 = 12.
        QCOMPARE(settings->allKeys().size(), 12);
    }

    void unwrittenKeysAnswerTheirDefaults()
    {
        auto &configuration = Configuration::instance();
        configuration.load(settings.get());
        // Reading a default must not store it. Fit mode 4, for example, is answered while its key
        // is absent, and a getter that wrote its value would push the count at the end of this
        // test above 15.
        QCOMPARE(configuration.getFitMode(), 4);
        QCOMPARE(configuration.getScalingMethod(), 2);
        QCOMPARE(configuration.getCoverIsSp(), true);
        QCOMPARE(configuration.getShowTimeInInformation(), true);
        QCOMPARE(configuration.getMagnifyingGlassRing(), true);
        QCOMPARE(configuration.getMagnifyingGlassEdgeEase(), true);
        QCOMPARE(configuration.getShowToolbars(), true);
        QCOMPARE(configuration.getOpenRecentSize(), 25);
        QCOMPARE(configuration.getDoubleMangaPage(), false);
        QCOMPARE(configuration.getMouseMode(), 0);
        QCOMPARE(configuration.getSoftwareFlowType(), 0);
        configuration.setFitMode(1);
        configuration.setScalingMethod(3);
        configuration.setNumDaysBetweenVersionChecks(14);
        QCOMPARE(configuration.getFitMode(), 1);
        QCOMPARE(configuration.getScalingMethod(), 3);
        QCOMPARE(settings->value("NUM_DAYS_BETWEEN_VERSION_CHECKS").toInt(), 14);
        // Nothing beyond the written defaults and the three set values.
        QCOMPARE(settings->allKeys().size(), 15);
    }

    void backgroundColorFollowsTheThemeUntilStored()
    {
        auto &configuration = Configuration::instance();
        configuration.load(settings.get());
        // The argument is the fallback for a missing key. Asking twice with different colors shows
        // that the first answer is not remembered; once a color is stored, the argument no longer
        // matters.
        QCOMPARE(configuration.getBackgroundColor(QColor("#2a2a2a")), QColor("#2a2a2a"));
        QCOMPARE(configuration.getBackgroundColor(QColor("#f0f0f0")), QColor("#f0f0f0"));
        settings->setValue("BACKGROUND_COLOR_10", QColor("#123456"));
        QCOMPARE(configuration.getBackgroundColor(QColor("#2a2a2a")), QColor("#123456"));
    }

    void recentList_data()
    {
        QTest::addColumn<QStringList>("stored");
        // An invalid QVariant means that the key is left out of the file, which is not the same as
        // storing 0.
        QTest::addColumn<QVariant>("recentSize");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("into an empty list") << QStringList() << QVariant() << "/a" << QStringList { "/a" };
        QTest::newRow("third entry moves to the front")
                << QStringList { "/a", "/b", "/c", "/d" } << QVariant() << "/c"
                << QStringList { "/c", "/a", "/b", "/d" };
        // "/b" and "/B" differ in case and count as two files, so the stored one stays.
        QTest::newRow("comparison is exact")
                << QStringList { "/a", "/B" } << QVariant() << "/b" << QStringList { "/b", "/a", "/B" };
        // Adding gives /e, /a, /b, /c, /d, and the limit of 3 cuts off the end, the oldest
        // entries.
        QTest::newRow("recentSize 3 with four stored")
                << QStringList { "/a", "/b", "/c", "/d" } << QVariant(3) << "/e"
                << QStringList { "/e", "/a", "/b" };
        // A size of 0 leaves nothing, neither the new path nor the one stored before.
        QTest::newRow("recentSize 0") << QStringList { "/a" } << QVariant(0) << "/e" << QStringList();
        // Both copies of "/a" are taken out before one is put in front, which leaves "/a", "/x".
        QTest::newRow("duplicates stored before are all removed")
                << QStringList { "/a", "/x", "/a" } << QVariant() << "/a" << QStringList { "/a", "/x" };
    }

    void recentList()
    {
        QFETCH(QStringList, stored);
        QFETCH(QVariant, recentSize);
        QFETCH(QString, added);
        QFETCH(QStringList, expected);

        auto &configuration = Configuration::instance();
        configuration.load(settings.get());
        // An empty row leaves the key absent instead of storing an empty list, so the update also
        // has to cope with a missing key.
        if (!stored.isEmpty())
            settings->setValue("recentFiles", stored);
        if (recentSize.isValid())
            settings->setValue("recentSize", recentSize);
        configuration.updateOpenRecentList(added);
        QCOMPARE(configuration.openRecentList(), expected);
        // Updating the list may use a default size but must not write it to the settings.
        QVERIFY(!settings->contains("recentSize") || recentSize.isValid());

        configuration.clearOpenRecentList();
        // Clearing removes the key itself; an empty list left under it would fail here.
        QVERIFY(!settings->contains("recentFiles"));
    }

    void lastUsedFolder()
    {
        Configuration::instance().load(settings.get());
        const QString fallback = Configuration::defaultPicturesFolder();
        QCOMPARE(fallback, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));

        QCOMPARE(Configuration::lastUsedFolder(settings.get(), "SAVE_RENDERED_PAGE_DIRECTORY"), fallback);

        const QString existing = dir.filePath("saved");
        QVERIFY(QDir().mkpath(existing));
        settings->setValue("SAVE_RENDERED_PAGE_DIRECTORY", existing);
        QCOMPARE(Configuration::lastUsedFolder(settings.get(), "SAVE_RENDERED_PAGE_DIRECTORY"), existing);

        // The setting still names the folder, which is now gone, so the answer has to depend on
        // the disk at the time of the call and not on the stored text alone.
        QVERIFY(QDir(existing).removeRecursively());
        QCOMPARE(Configuration::lastUsedFolder(settings.get(), "SAVE_RENDERED_PAGE_DIRECTORY"), fallback);

        // A file of that name is no folder either.
        QFile file(existing);
        // Opening for writing creates the file at the path where the folder was.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(Configuration::lastUsedFolder(settings.get(), "SAVE_RENDERED_PAGE_DIRECTORY"), fallback);
    }
};

QTEST_GUILESS_MAIN(TestViewerConfiguration)
#include "tst_viewerconfiguration.moc"
