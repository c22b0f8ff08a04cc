// A page whose bytes are no image, reached by turning to it after its decode
// has already failed in the background: the view must say it is not
// available instead of waiting for it for ever.

#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPageViewUnavailable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Tessary::prepareViewerApplication();
        m_settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    }

    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }

    void turningToAFailedNeighbour_data()
    {
        QTest::addColumn<bool>("doublePage");
        QTest::newRow("single page") << false;
        QTest::newRow("double page") << true;
    }

    void turningToAFailedNeighbour()
    {
        QFETCH(bool, doublePage);
        m_settings->clear();
        m_settings->setValue(QStringLiteral("DOUBLE_PAGE"), doublePage);
        Tessary::Configuration::instance().load(m_settings.get());

        // Wide pages so the double mode shows each alone.
        const QSize size(900, 600);
        const QString path = m_dir.filePath(QStringLiteral("broken%1.cbz").arg(doublePage));
        QVERIFY(TestArchives::writeArchive(path,
                                           { { QStringLiteral("p1.png"), ViewerFixtures::pageImage(0, size) },
                                             { QStringLiteral("p2.png"), QByteArray(500, 'x') },
                                             { QStringLiteral("p3.png"), ViewerFixtures::pageImage(2, size) } }));
        Viewer viewer;
        viewer.resize(400, 300);
        viewer.show();
        QSignalSpy rendered(viewer.pageBuffer(), &Render::pageRendered);
        viewer.open(path, 0);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isShowingPage(), 10000);
        // Both neighbours' decodes are over before the reader turns.
        QTRY_VERIFY_WITH_TIMEOUT(rendered.contains(QVariantList { 1 }) && rendered.contains(QVariantList { 2 }),
                                 10000);

        viewer.next();
        QTRY_COMPARE_WITH_TIMEOUT(viewer.messageText(), QStringLiteral("Page not available!"), 3000);
        QCOMPARE(viewer.pageBuffer()->getIndex(), 1);
        viewer.next();
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isShowingPage(), 10000);
        QCOMPARE(viewer.pageBuffer()->getIndex(), 2);
    }
};

QTEST_MAIN(TestPageViewUnavailable)
#include "tst_pageviewunavailable.moc"
