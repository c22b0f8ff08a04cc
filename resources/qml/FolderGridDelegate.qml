// A folder card of the grid: the folder's stacked cover and its name.
import QtQuick

Item {
    id: card

    required property int index
    required property string title
    required property var cover_path
    required property var added_date
    required property var updated
    required property var recent_range
    required property var show_recent
    required property var is_finished
    property bool selected: false

    readonly property alias interactionItem: realCell

    signal openRequested()
    signal contextMenuRequested(point localPosition)
    signal focusRequested()

    function isRecent() {
        if (!show_recent)
            return false
        const now = Date.now() / 1000
        return (now - Number(added_date ?? 0)) < Number(recent_range ?? 0)
                || (now - Number(updated ?? 0)) < Number(recent_range ?? 0)
    }

    scale: area.containsMouse ? 1.025 : 1.0
    Behavior on scale { NumberAnimation { duration: 90 } }

    Rectangle {
        id: realCell
        objectName: "realCell"
        width: itemWidth
        height: itemHeight
        anchors.centerIn: parent
        color: "transparent"

        FolderCover {
            id: cover
            objectName: "folderCover"
            width: coverWidth
            height: coverHeight
            coverSource: card.cover_path ?? ""
            selected: card.selected
            showFinishedMark: !!card.is_finished && show_marks
            showRecentIndicator: card.isRecent()
        }
        CardTitle {
            objectName: "cardTitle"
            z: 4
            anchors.top: cover.bottom
            anchors.topMargin: 10
            width: parent.width
            text: card.title
        }
        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            onDoubleClicked: card.openRequested()
            onPressed: (mouse) => {
                card.focusRequested()
                if (mouse.button === Qt.RightButton) {
                    card.contextMenuRequested(Qt.point(mouse.x, mouse.y))
                    mouse.accepted = false
                }
            }
        }
    }
}
