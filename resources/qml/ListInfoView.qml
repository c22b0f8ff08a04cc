// The grid's panel of a list of the lists side bar (a special list, a label,
// a reading list, a smart list or a folder of lists).
import QtQuick

Rectangle {
    id: panel
    property var listInfo: ({})
    readonly property var info: listInfo ?? ({})
    // A folder of lists comes without a count: its comics are its lists'.
    readonly property bool counted: info.itemCount !== undefined
    readonly property int itemCount: Number(info.itemCount ?? 0)
    readonly property int recentDays: Number(info.recentDays ?? 0)
    readonly property int sublistCount: Number(info.sublistCount ?? 0)

    color: "transparent"
    height: content.height + 60

    component Line: Text {
        color: infoMetadataTextColor
        font.family: fontFamily
        font.pointSize: fontSize + 1
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    Column {
        id: content
        x: 30
        y: 30
        width: panel.width - 60
        spacing: 6

        Image {
            objectName: "listIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(110, content.width)
            height: 95
            fillMode: Image.PreserveAspectFit
            source: panel.info.icon ?? ""
            visible: ("" + source) !== ""
        }
        InfoPanelHeading {
            objectName: "listName"
            width: parent.width
            topPadding: 8
            text: panel.info.name ?? ""
        }
        Line {
            objectName: "listItemCount"
            width: parent.width
            visible: panel.counted
            text: panel.itemCount === 1 ? qsTr("1 comic") : qsTr("%1 comics").arg(panel.itemCount)
        }
        Line {
            objectName: "listRecentDays"
            width: parent.width
            visible: panel.recentDays > 0
            text: panel.recentDays === 1 ? qsTr("Last day") : qsTr("Last %1 days").arg(panel.recentDays)
        }
        Line {
            objectName: "listSublists"
            width: parent.width
            visible: panel.sublistCount > 0
            text: panel.sublistCount === 1 ? qsTr("1 sublist") : qsTr("%1 sublists").arg(panel.sublistCount)
        }
    }
}
