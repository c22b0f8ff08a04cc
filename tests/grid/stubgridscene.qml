// Stands in for the grid scene: the items the view looks up by name, with
// the functions it calls, writing each call into "log".
import QtQuick

Item {
    id: root
    width: 800
    height: 600
    property string log: ""
    function record(line) { log += line + "\n" }

    Rectangle {
        anchors.fill: parent
        color: backgroundColor
        Text {
            anchors.centerIn: parent
            text: "cover " + coverWidth + " x " + coverHeight
            color: itemTitleColor
        }
    }

    Item {
        objectName: "grid"
        property int currentIndex: -1
        function calculateCellWidths(cellWidth) { root.record("calculateCellWidths " + cellWidth) }
    }
    Item {
        objectName: "infoContainer"
        width: 420
    }
    Item {
        objectName: "topScrollView"
        property var captured: ({ "viewRow": -1, "offset": 0, "itemExtent": 0, "header": false })
        function capturePosition() { return captured }
        function restorePosition(viewRow, offset, itemExtent) {
            root.record("restorePosition " + viewRow + " " + offset + " " + itemExtent)
        }
        function scrollToOrigin() { root.record("scrollToOrigin") }
    }
}
