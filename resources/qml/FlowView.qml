// The information view's cover flow: the comics of the model in a horizontal
// list over the blurred cover of the first one, stepped by keys and the wheel.
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import com.tessary.ComicModel 1.0

Rectangle {
    id: flow

    property real backgroundBlurRadius: 100
    property real backgroundBlurOpacity: 0.25
    property bool backgroundBlurVisible: true
    property int additionalBottomSpace: 0
    property int verticalPadding: 12
    property int itemsSpacing: 17

    signal currentCoverChanged(int index)

    anchors.margins: 0
    color: "transparent"

    Rectangle {
        id: backgroundOverlay
        width: parent.width
        height: parent.height + flow.additionalBottomSpace
        color: backgroundBlurOverlayColor

        Image {
            id: backgroundCover
            anchors.fill: parent
            source: backgroundImage
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
            asynchronous: true
            cache: false
            visible: false
        }
        FastBlur {
            objectName: "flowBackground"
            anchors.fill: backgroundCover
            source: backgroundCover
            // The blur's reach in pixels: the largest blur asked for.
            radius: Math.max(2, flow.backgroundBlurRadius)
            opacity: flow.backgroundBlurOpacity
            visible: flow.backgroundBlurVisible && backgroundCover.status === Image.Ready
        }
    }

    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        orientation: ListView.Horizontal
        pixelAligned: true
        model: comicsList
        spacing: flow.itemsSpacing
        leftMargin: Math.floor(flow.verticalPadding * 1.1)
        snapMode: ListView.SnapToItem
        highlightFollowsCurrentItem: true
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightEnd: 50
        highlightMoveDuration: 250
        focus: true
        keyNavigationEnabled: false

        function restoreCurrentIndex(index) {
            const duration = highlightMoveDuration
            highlightMoveDuration = 0
            currentIndex = index
            positionViewAtIndex(index, ListView.SnapPosition)
            Qt.callLater(() => { list.highlightMoveDuration = duration })
        }

        onCurrentIndexChanged: {
            if (currentIndex !== -1)
                flow.currentCoverChanged(currentIndex)
        }

        Keys.onPressed: (event) => {
            if (event.modifiers & (Qt.ControlModifier | Qt.ShiftModifier))
                return
            if (event.key === Qt.Key_Right || event.key === Qt.Key_Down) {
                currentIndex = Math.min(currentIndex + 1, count - 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Up) {
                currentIndex = Math.max(currentIndex - 1, 0)
                event.accepted = true
            }
        }

        delegate: Item {
            id: cover
            required property int index
            required property var cover_path
            required property bool read_column
            required property var has_been_opened
            required property bool available

            readonly property string unavailableSvg: "qrc:/images/unavailableCover.svg"
            readonly property bool unavailableArt: ("" + cover_path) === "qrc:/images/unavailableCover.png"
            property bool loadFailed: false

            width: Math.floor((ListView.view.height - 2 * flow.verticalPadding) * 0.65)
            height: ListView.view.height - 2 * flow.verticalPadding
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            scale: coverArea.containsMouse ? 1.025 : 1.0
            Behavior on scale { NumberAnimation { duration: 90 } }

            BorderImage {
                anchors.fill: parent
                anchors.margins: -6
                source: "prerendered_cover_shadow.png"
                border { left: 10; top: 10; right: 10; bottom: 10 }
                horizontalTileMode: BorderImage.Stretch
                verticalTileMode: BorderImage.Stretch
                visible: showDropShadow
            }
            Image {
                id: coverImage
                objectName: "flowCover"
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                smooth: true
                mipmap: true
                asynchronous: true
                cache: false
                readonly property bool showsUnavailableArt: cover.loadFailed || cover.unavailableArt
                source: showsUnavailableArt ? cover.unavailableSvg : cover.cover_path
                // Decoded near the size drawn, as the grid's cards are: a
                // full-size decode, upload and mipmap chain per cover made
                // the flow wait. The size steps by half the grid's smallest
                // cover (156 x 236), so moving the splitter reloads a cover
                // now and then, not at every pixel.
                sourceSize.width: showsUnavailableArt ? Math.ceil(Math.max(width, height * 480 / 700))
                                                      : Math.ceil(width * Screen.devicePixelRatio / 78) * 78
                sourceSize.height: showsUnavailableArt ? undefined
                                                       : Math.ceil(height * Screen.devicePixelRatio / 118) * 118
                onStatusChanged: {
                    if (status === Image.Error && !cover.available)
                        cover.loadFailed = true
                }
                layer.enabled: !cover.available
                layer.effect: Desaturate { desaturation: 1.0 }
            }
            BusyIndicator {
                anchors.centerIn: parent
                scale: 0.5
                running: coverImage.status === Image.Loading
                visible: running
            }
            Image {
                objectName: "flowMark"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 9
                width: 23
                height: 23
                sourceSize: Qt.size(23, 23)
                source: !show_marks ? "" : cover.read_column ? "tick.svg" : cover.has_been_opened ? "reading.svg" : ""
                visible: source != ""
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 1
                border.color: comicCoverBorderColor
            }
            MouseArea {
                id: coverArea
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                onDoubleClicked: {
                    list.currentIndex = cover.index
                    currentIndexHelper.selectedItem(cover.index)
                }
                onReleased: (mouse) => {
                    list.currentIndex = cover.index
                    if (mouse.button === Qt.RightButton)
                        contextMenuHelper.requestedContextMenu(mapToItem(flow, mouse.x, mouse.y))
                    mouse.accepted = true
                }
            }
        }
    }

    // The wheel steps one cover per notch.
    MouseArea {
        anchors.fill: list
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            if (list.moving || list.flicking || wheel.angleDelta.y === 0)
                return
            if (wheel.angleDelta.y < 0)
                list.currentIndex = Math.min(list.currentIndex + 1, list.count - 1)
            else
                list.currentIndex = Math.max(list.currentIndex - 1, 0)
        }
    }
}
