// The grid's panel of a folder: its cover, name, path and facts.
import QtQuick

Rectangle {
    id: panel
    property var folderInfo: ({})
    readonly property var info: folderInfo ?? ({})

    function dateText(seconds) {
        const value = Number(seconds ?? 0)
        if (!value)
            return qsTr("Unknown")
        return new Date(value * 1000).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
    }

    color: "transparent"
    height: content.height + 60

    Column {
        id: content
        x: 30
        y: 30
        width: panel.width - 60
        spacing: 12

        FolderCover {
            objectName: "folderPanelCover"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(220, content.width)
            height: width * coverHeight / coverWidth
            coverSource: panel.info.cover ?? ""
        }
        InfoPanelHeading {
            objectName: "folderName"
            width: parent.width
            topPadding: 6
            text: panel.info.name ?? ""
        }
        Text {
            objectName: "folderPath"
            width: parent.width
            text: panel.info.path ?? ""
            visible: text !== ""
            color: infoMetadataTextColor
            font.family: "Arial"
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        Grid {
            objectName: "folderFacts"
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            columnSpacing: 18
            rowSpacing: 9

            InfoPanelText { text: qsTr("Items"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "folderItems"; text: "" + (panel.info.itemCount ?? 0) }
            InfoPanelText { text: qsTr("Type"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "folderType"; text: panel.info.typeName ?? "" }
            InfoPanelText { text: qsTr("Reading status"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "folderReadingStatus"; text: panel.info.finished ? qsTr("Read") : qsTr("Unread") }
            InfoPanelText { text: qsTr("Collection status"); color: infoMetadataTextColor }
            InfoPanelText {
                objectName: "folderCollectionStatus"
                text: panel.info.completed ? qsTr("Completed") : qsTr("In progress")
            }
            InfoPanelText { text: qsTr("Added"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "folderAdded"; text: panel.dateText(panel.info.added) }
            InfoPanelText { text: qsTr("Updated"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "folderUpdated"; text: panel.dateText(panel.info.updated) }
        }
    }
}
