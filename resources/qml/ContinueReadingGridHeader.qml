// The grid's header at the library root: the comics being read, in a
// horizontal strip.
import QtQuick
import QtQuick.Controls

Item {
    id: header

    property var contentModel: null
    property bool sectionVisible: true
    readonly property int sectionHeight: 430
    readonly property int topMargin: 20
    readonly property bool hasComics: sectionVisible && !!contentModel && list.count > 0

    signal openRequested(int index)
    signal contextMenuRequested(int index, point position)

    // True where the strip scrolls the wheel itself.
    function handlesWheelAt(position) {
        if (!hasComics)
            return false
        const local = mapToItem(list, position.x, position.y)
        return local.x >= 0 && local.y >= 0 && local.x < list.width && local.y < list.height
                && list.contentWidth > list.width
    }

    height: hasComics ? sectionHeight : topMargin

    Rectangle {
        objectName: "continueReadingSection"
        width: parent.width
        height: 410
        visible: header.hasComics
        color: continueReadingBackgroundColor

        Text {
            id: heading
            objectName: "continueReadingHeading"
            x: 25
            y: 15
            text: qsTr("Continue Reading...")
            color: continueReadingTextColor
            font.pointSize: 18
            font.weight: Font.DemiBold
        }

        ListView {
            id: list
            objectName: "continueReadingList"
            anchors.top: heading.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 15
            anchors.bottomMargin: 20
            anchors.leftMargin: 25
            anchors.rightMargin: 20
            orientation: ListView.Horizontal
            spacing: 20
            pixelAligned: true
            clip: true
            model: header.contentModel

            delegate: Item {
                id: entry
                required property int index
                required property var cover_path
                required property var readable_title
                height: ListView.view.height - 40
                width: Math.floor((ListView.view.height - 40) * 0.65)

                Image {
                    id: entryCover
                    width: parent.width
                    height: parent.height
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    smooth: true
                    mipmap: true
                    cache: true
                    source: entry.cover_path ?? ""
                }
                Rectangle {
                    anchors.fill: entryCover
                    color: "transparent"
                    border.width: 1
                    border.color: comicCoverBorderColor
                }
                CardTitle {
                    anchors.top: entryCover.bottom
                    anchors.topMargin: 4
                    width: parent.width
                    maximumLineCount: 1
                    text: entry.readable_title ?? ""
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    hoverEnabled: true
                    onDoubleClicked: {
                        list.currentIndex = entry.index
                        header.openRequested(entry.index)
                    }
                    onReleased: (mouse) => {
                        list.currentIndex = entry.index
                        if (mouse.button === Qt.RightButton)
                            header.contextMenuRequested(entry.index, mapToItem(header, mouse.x, mouse.y))
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: (wheel) => {
                    if (list.contentWidth <= list.width) {
                        wheel.accepted = false
                        return
                    }
                    list.contentX = Math.min(list.contentWidth - list.width - 25,
                                             Math.max(list.originX, list.contentX - wheel.angleDelta.y))
                }
            }
        }
    }
}
