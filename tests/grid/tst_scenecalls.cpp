// The grid and information views' calls into their QML scenes go through
// GridScene and InfoScene: against a scene with every item and function they
// reach the scene with their arguments, against a scene whose items lack
// them they report failure and log the missing name, and before a scene is
// loaded they do nothing and log nothing.

#include "logcapture.h"

#include "grid/gridscene.h"
#include "info_view/infoscene.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Except for capturePosition, which returns fixed values, each function here appends its name and
// arguments to the root's log property, reached as parent because the items sit directly under the
// root. One string comparison can then check which calls arrived, with what arguments and in what
// order.
const QByteArray completeScene = R"(
import QtQuick 2.15
Item {
    property string log: ""
    Item {
        objectName: "grid"
        function calculateCellWidths(width) { parent.log += "cells " + width + ";" }
    }
    Item {
        objectName: "topScrollView"
        function capturePosition() { return { viewRow: 7, offset: 2.5, itemExtent: 40, header: false } }
        function scrollToOrigin() { parent.log += "origin;" }
        function restorePosition(row, offset, extent) { parent.log += "restore " + row + " " + offset + " " + extent + ";" }
    }
    Item {
        objectName: "flow"
        signal currentCoverChanged(int index)
    }
    Item {
        objectName: "list"
        property int currentIndex: -1
        function restoreCurrentIndex(row) { parent.log += "list " + row + ";" }
    }
}
)";

// The same items without their functions and signal.
const QByteArray bareScene = R"(
import QtQuick 2.15
Item {
    property string log: ""
    Item { objectName: "grid" }
    Item { objectName: "topScrollView" }
    Item { objectName: "flow" }
    Item { objectName: "list"; property int currentIndex: -1 }
}
)";

} // namespace

class TestSceneCalls : public QObject
{
    Q_OBJECT

private:
    // Holds the scene files of all the test functions and deletes them when the test object goes.
    QTemporaryDir m_dir;

    // Writes the scene to a file of its own and loads it into the view. A failed open, a short
    // write and a scene with QML errors all give false, so callers wrap it in QVERIFY before they
    // touch rootObject().
    bool load(QQuickView &view, const QByteArray &scene)
    {
        const QString path = m_dir.filePath(QStringLiteral("scene%1.qml").arg(++m_scenes));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(scene) != scene.size())
            return false;
        // write() may only have filled QFile's buffer; closing flushes it, so that the engine
        // reads the whole scene from disk.
        file.close();
        view.setSource(QUrl::fromLocalFile(path));
        // The status is read straight after setSource, so a scene that is still loading counts as
        // a failure too.
        return view.status() == QQuickView::Ready;
    }
    // Qt Test runs the slots on one object, so the number keeps rising from scene1.qml and no two
    // loads share a file.
    int m_scenes = 0;

private slots:
    void gridCallsReachTheScene()
    {
        QQuickView view;
        QVERIFY(load(view, completeScene));
        const LogCapture capture;
        GridScene scene(&view);
        QVERIFY(scene.hasScroller());
        QVERIFY(scene.calculateCellWidths(185));
        QVERIFY(scene.scrollToOrigin());
        QVERIFY(scene.restorePosition(3, 1.5, 40));
        const QVariantMap position = scene.capturePosition();
        QCOMPARE(position.value(QStringLiteral("viewRow")).toInt(), 7);
        QCOMPARE(position.value(QStringLiteral("offset")).toDouble(), 2.5);
        // The log shows the three calls in the order they were made. JavaScript joins the numbers
        // as text, so 1.5 and 40 must arrive as numbers to read "1.5 40".
        QCOMPARE(view.rootObject()->property("log").toString(), QStringLiteral("cells 185;origin;restore 3 1.5 40;"));
        QCOMPARE(capture.linesContaining(QStringLiteral("scene")), QStringList());
    }

    void gridCallsOnABareScene()
    {
        QQuickView view;
        QVERIFY(load(view, bareScene));
        const LogCapture capture;
        GridScene scene(&view);
        // The item alone decides this: it is found here although it has none of the functions.
        QVERIFY(scene.hasScroller());
        QVERIFY(!scene.calculateCellWidths(185));
        QVERIFY(!scene.scrollToOrigin());
        QVERIFY(!scene.restorePosition(3, 1.5, 40));
        QVERIFY(scene.capturePosition().isEmpty());
        // Exactly one line for each name: a silent failure gives 0 and a repeated message 2, and
        // both fail.
        for (const char *function : { "calculateCellWidths", "scrollToOrigin", "restorePosition", "capturePosition" })
            QCOMPARE(capture.linesContaining(QString::fromLatin1(function)).size(), 1);
    }

    void gridCallsBeforeTheScene()
    {
        QQuickView view;
        const LogCapture capture;
        GridScene scene(&view);
        // No source was set, so the view has no root object to search.
        QVERIFY(!scene.hasScroller());
        QVERIFY(!scene.calculateCellWidths(185));
        QVERIFY(!scene.scrollToOrigin());
        QVERIFY(scene.capturePosition().isEmpty());
        QCOMPARE(capture.linesContaining(QStringLiteral("scene")), QStringList());
    }

    void infoSceneRelaysAndCalls()
    {
        QQuickView view;
        QVERIFY(load(view, completeScene));
        const LogCapture capture;
        InfoScene scene(&view);
        // The spy listens to InfoScene's own signal, so it counts what is relayed and not what the
        // item emits.
        QSignalSpy covers(&scene, &InfoScene::currentCoverChanged);
        scene.attach();
        // Attaching again after a reload makes no second relay.
        scene.attach();
        QObject *flow = view.rootObject()->findChild<QObject *>(QStringLiteral("flow"));
        // Emits the QML signal by name. No event loop runs before the count is checked, so the
        // relay has to deliver at once.
        QVERIFY(QMetaObject::invokeMethod(flow, "currentCoverChanged", Q_ARG(int, 4)));
        QCOMPARE(covers.size(), 1);
        QCOMPARE(covers.at(0).at(0).toInt(), 4);
        scene.setListCurrentIndex(2);
        scene.restoreCurrentIndex(5);
        QObject *list = view.rootObject()->findChild<QObject *>(QStringLiteral("list"));
        // The property holds 2 and the log shows 5: the first call writes currentIndex, while the
        // second only runs the scene's function, which leaves the property alone.
        QCOMPARE(list->property("currentIndex").toInt(), 2);
        QCOMPARE(view.rootObject()->property("log").toString(), QStringLiteral("list 5;"));
        QCOMPARE(capture.linesContaining(QStringLiteral("scene")), QStringList());
    }

    void infoSceneOnABareScene()
    {
        QQuickView view;
        QVERIFY(load(view, bareScene));
        const LogCapture capture;
        InfoScene scene(&view);
        scene.attach();
        scene.restoreCurrentIndex(5);
        QCOMPARE(capture.linesContaining(QStringLiteral("currentCoverChanged")).size(), 1);
        QCOMPARE(capture.linesContaining(QStringLiteral("restoreCurrentIndex")).size(), 1);
    }
};

// Creates the application object that QQuickView needs before any test function runs.
QTEST_MAIN(TestSceneCalls)
#include "tst_scenecalls.moc"
