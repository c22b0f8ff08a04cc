// The grid's panel at the library root: the library's name, folder and counts.
import QtQuick

Rectangle {
    id: panel
    property var libraryInfo: ({})
    readonly property var info: libraryInfo ?? ({})

    color: "transparent"
    height: content.height + 60

    Column {
        id: content
        x: 30
        y: 30
        width: panel.width - 60
        spacing: 0

        InfoPanelHeading {
            objectName: "libraryName"
            width: parent.width
            text: panel.info.name ?? ""
        }
        Text {
            width: parent.width
            text: qsTr("Library info")
            color: infoMetadataTextColor
            font.bold: true
            font.family: fontFamily
            font.pointSize: fontSize + 1
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "libraryPath"
            width: parent.width
            topPadding: 12
            text: panel.info.path ?? ""
            color: themeLinkColor
            font.family: fontFamily
            font.pointSize: fontSize + 1
            font.underline: pathArea.containsMouse
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            MouseArea {
                id: pathArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: currentIndexHelper.requestOpenLibraryFolder()
            }
        }
        Grid {
            objectName: "libraryFacts"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 6
            columns: 2
            columnSpacing: 18
            rowSpacing: 12

            InfoPanelText { text: qsTr("Number of folders"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "libraryFolders"; text: "" + (panel.info.folderCount ?? 0) }
            InfoPanelText { text: qsTr("Number of comics"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "libraryComics"; text: "" + (panel.info.comicCount ?? 0) }
            InfoPanelText { text: qsTr("Number of read comics"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "libraryReadComics"; text: "" + (panel.info.readComicCount ?? 0) }
        }
    }
}
