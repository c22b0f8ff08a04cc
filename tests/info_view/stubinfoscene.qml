// Stands in for the information view's scene: the cover flow and its list
// under the names the view looks them up by, behaving towards the view as
// the real ones do (the list reports every current cover through the flow's
// signal), the drop area's checks, and the current comic's title. Calls of
// the view's that leave no other trace are written into "log".
import QtQuick

Rectangle {
    id: root
    width: 900
    height: 560
    color: infoBackgroundColor
    property string log: ""
    function record(line) { log += line + "\n" }

    // What the drop area does with a drop; the outcome as text.
    function drop(urls, action) {
        if (dropManager.canDropImage(urls)) {
            dropManager.droppedImage(urls)
            return "image"
        }
        if (dropManager.canDropUrls(urls, action)) {
            dropManager.droppedFiles(urls, action)
            return "files"
        }
        return "refused"
    }
    // What the covers' mouse areas and the information panel call.
    function open(index) { currentIndexHelper.selectedItem(index) }
    function menu(x, y) { contextMenuHelper.requestedContextMenu(Qt.point(x, y)) }
    function markRead(index) { comicInfoHelper.setRead(index, true) }

    Rectangle {
        id: flow
        objectName: "flow"
        signal currentCoverChanged(int index)
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 256
        color: backgroundBlurOverlayColor

        ListView {
            id: list
            objectName: "list"
            anchors { fill: parent; margins: 12 }
            orientation: ListView.Horizontal
            spacing: 17
            model: comicsList
            highlightMoveDuration: 250
            onCurrentIndexChanged: if (currentIndex !== -1) flow.currentCoverChanged(currentIndex)

            function restoreCurrentIndex(index) {
                root.record("restoreCurrentIndex " + index)
                currentIndex = index
                positionViewAtIndex(index, ListView.Contain)
            }

            delegate: Rectangle {
                width: 150
                height: ListView.view.height
                color: "transparent"
                border.color: ListView.isCurrentItem ? themeLinkColor : comicCoverBorderColor
                border.width: ListView.isCurrentItem ? 3 : 1
                Image {
                    anchors { fill: parent; margins: 6; bottomMargin: 28 }
                    source: cover_path
                    fillMode: Image.PreserveAspectCrop
                    cache: false
                }
                Text {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 6 }
                    text: readable_title
                    color: infoTextColor
                    elide: Text.ElideRight
                }
            }
        }
    }

    Text {
        objectName: "currentTitle"
        anchors { left: parent.left; top: flow.bottom; margins: 20 }
        text: comic ? "Row " + comic_info_index + ": " + comic.series + " #" + comic.number : "No comic"
        color: infoTextColor
        font.pixelSize: 20
    }
}
