// A folder's cover as a stack of three: up to two covers (or placeholder
// cards) fanned out behind the front cover, with the new dot, the finished
// tick and the selection ring.
import QtQuick

Item {
    id: folderCover

    required property url coverSource
    // Front to back.
    property var stackedCoverSources: []
    property var grayscaleCovers: []
    property bool selected: false
    property bool showRecentIndicator: false
    property bool showFinishedMark: false
    property real cornerRadius: 10

    readonly property url middleSource: stackedCoverSources && stackedCoverSources.length > 1
                                        ? stackedCoverSources[1] : ""
    readonly property url backSource: stackedCoverSources && stackedCoverSources.length > 2
                                      ? stackedCoverSources[2] : ""

    function grayscaleAt(i) {
        return !!(grayscaleCovers && grayscaleCovers.length > i && grayscaleCovers[i])
    }

    Rectangle {
        objectName: "backPlaceholder"
        anchors.fill: parent
        rotation: -4
        antialiasing: true
        visible: folderCover.backSource == ""
        radius: folderCover.cornerRadius
        color: placeholderFolder1Color
        border.width: 1
        border.color: placeholderFolder1BorderColor
    }
    RoundedCover {
        anchors.fill: parent
        rotation: -4
        antialiasing: true
        visible: folderCover.backSource != ""
        opacity: 0.5
        radius: folderCover.cornerRadius
        source: folderCover.backSource
        outlineColor: placeholderFolder1BorderColor
        grayscale: folderCover.grayscaleAt(2)
    }

    Rectangle {
        objectName: "middlePlaceholder"
        anchors.fill: parent
        rotation: 3
        antialiasing: true
        visible: folderCover.middleSource == ""
        radius: folderCover.cornerRadius
        color: placeholderFolder2Color
        border.width: 1
        border.color: placeholderFolder2BorderColor
    }
    RoundedCover {
        anchors.fill: parent
        rotation: 3
        antialiasing: true
        visible: folderCover.middleSource != ""
        opacity: 0.75
        radius: folderCover.cornerRadius
        source: folderCover.middleSource
        outlineColor: placeholderFolder2BorderColor
        grayscale: folderCover.grayscaleAt(1)
    }

    RoundedCover {
        objectName: "frontCover"
        anchors.fill: parent
        visible: folderCover.coverSource != ""
        radius: folderCover.cornerRadius
        source: folderCover.coverSource
        outlineColor: folderCoverBorderColor
        grayscale: folderCover.grayscaleAt(0)
    }

    Rectangle {
        objectName: "newDot"
        x: 10
        y: 10
        width: 10
        height: 10
        radius: 5
        color: newItemColor
        visible: folderCover.showRecentIndicator
    }
    Image {
        objectName: "finishedMark"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 9
        width: 23
        height: 23
        sourceSize: Qt.size(23, 23)
        source: "tick.svg"
        visible: folderCover.showFinishedMark
    }
    Rectangle {
        objectName: "selectionRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: folderCover.cornerRadius + 3
        color: "transparent"
        border.width: 3
        border.color: cellSelectedBorderColor
        opacity: folderCover.selected ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
