// A list card of the grid (a reading list, a smart list or a folder of
// lists inside a folder of lists): its cover, icon or empty stack, and name.
import QtQuick

Item {
    id: card

    required property int index
    required property string title
    required property var cover_path
    required property var card_kind
    required property var icon_path
    property bool selected: false

    readonly property alias interactionItem: realCell
    readonly property bool isFolder: card_kind === "folder"
    readonly property bool hasCover: !isFolder && cover_path !== undefined && ("" + cover_path) !== ""

    signal openRequested()
    signal focusRequested()

    scale: area.containsMouse ? 1.025 : 1.0
    Behavior on scale { NumberAnimation { duration: 90 } }

    Rectangle {
        id: realCell
        objectName: "realCell"
        width: itemWidth
        height: itemHeight
        anchors.centerIn: parent
        color: "transparent"

        Item {
            id: coverArea
            width: coverWidth
            height: coverHeight

            FolderCover {
                objectName: "listFolderStack"
                anchors.fill: parent
                visible: card.isFolder
                coverSource: ""
                selected: card.selected
            }
            RoundedCover {
                objectName: "listCover"
                anchors.fill: parent
                visible: card.hasCover
                radius: 10
                source: card.hasCover ? card.cover_path : ""
                outlineColor: folderCoverBorderColor
            }
            Rectangle {
                objectName: "listIconPlaceholder"
                anchors.fill: parent
                visible: !card.isFolder && !card.hasCover
                radius: 10
                color: placeholderFolder2Color
                border.width: 1
                border.color: placeholderFolder2BorderColor
                Image {
                    objectName: "listIcon"
                    anchors.centerIn: parent
                    width: parent.width * 0.6
                    height: width * 187 / 248
                    sourceSize.width: width
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                    mipmap: true
                    source: card.icon_path ?? ""
                }
            }
            Rectangle {
                objectName: "selectionRing"
                anchors.fill: parent
                anchors.margins: -3
                radius: 13
                color: "transparent"
                border.width: 3
                border.color: cellSelectedBorderColor
                visible: !card.isFolder && opacity > 0
                opacity: card.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
        }
        CardTitle {
            objectName: "cardTitle"
            z: 4
            anchors.top: coverArea.bottom
            anchors.topMargin: 10
            width: parent.width
            text: card.title
        }
        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            hoverEnabled: true
            onDoubleClicked: card.openRequested()
            onPressed: card.focusRequested()
        }
    }
}
