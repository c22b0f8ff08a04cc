// The grid's panel when nothing is selected and the location says nothing.
import QtQuick

Rectangle {
    id: panel
    color: "transparent"
    height: 240

    Column {
        x: 30
        y: 30
        width: panel.width - 60
        spacing: 8
        InfoPanelHeading {
            objectName: "emptyHeading"
            width: parent.width
            text: qsTr("Nothing selected")
        }
        Text {
            objectName: "emptyHint"
            width: parent.width
            text: qsTr("Select a comic or folder to see its information.")
            color: infoMetadataTextColor
            font.family: "Arial"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
