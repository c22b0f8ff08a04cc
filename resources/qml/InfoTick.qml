// The read mark of the comic information panel: a tick tinted by its state.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: tick
    property bool read: false
    signal readChangedByUser(bool read)

    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight
    opacity: enabled ? 1.0 : 0.4

    Image {
        id: image
        objectName: "infoTickImage"
        source: "info-tick.svg"
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: tick.read ? readTickCheckedColor : readTickUncheckedColor
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tick.readChangedByUser(!tick.read)
    }
}
