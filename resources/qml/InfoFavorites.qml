// The favourite mark of the comic information panel.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: favorites
    property bool active: false
    signal activeChangedByUser(bool active)

    implicitWidth: 20
    implicitHeight: 20
    width: 20
    height: 20
    opacity: enabled ? 1.0 : 0.4

    Image {
        id: image
        anchors.fill: parent
        source: "info-favorites.svg"
        sourceSize: Qt.size(20, 20)
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: favorites.active ? favCheckedColor : favUncheckedColor
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: favorites.activeChangedByUser(!favorites.active)
    }
}
