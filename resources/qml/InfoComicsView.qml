// The information view: the cover flow across the top and, below it, the
// current comic's information panel; comic files and cover images dropped
// on it go to the view.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import com.tessary.ComicModel 1.0

Rectangle {
    id: root
    anchors.margins: 0
    color: "transparent"

    FlowView {
        id: flowView
        objectName: "flow"
        height: 256
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        additionalBottomSpace: indicator.height
    }

    Image {
        id: topShadowImage
        objectName: "top_shadow"
        anchors.top: parent.top
        width: parent.width
        source: topShadow
        fillMode: Image.TileHorizontally
    }

    Item {
        y: 250
        width: parent.width
        height: indicator.height
        Image {
            id: indicator
            objectName: "infoIndicator"
            anchors.left: parent.left
            source: infoIndicator
        }
        // The theme draws this shadow upright (its band on the right, the
        // fade to the left); turned a quarter, it lies along the panel's top
        // edge with the fade rising into the flow.
        Item {
            id: shadowStrip
            x: indicator.width
            width: parent.width - indicator.width
            height: 12
            clip: true
            Image {
                objectName: "infoShadow"
                width: 12
                height: shadowStrip.width
                source: infoShadow
                fillMode: Image.TileVertically
                transform: [
                    Rotation { angle: 90 },
                    Translate { x: shadowStrip.width }
                ]
            }
        }
    }

    Rectangle {
        id: infoContainer
        objectName: "infoContainer"
        width: parent.width
        y: flowView.height + flowView.additionalBottomSpace - 6
        height: parent.height - y
        clip: true
        color: infoBackgroundColor

        Flickable {
            id: infoFlickable
            objectName: "infoFlickable"
            anchors.fill: parent
            contentWidth: width
            contentHeight: comicInfoView.height
            boundsBehavior: Flickable.StopAtBounds

            ComicInfoView {
                id: comicInfoView
                objectName: "comicInfoView"
                width: infoContainer.width - 14
            }

            ScrollBar.vertical: ScrollBar {
                visible: infoFlickable.contentHeight > infoFlickable.height
                contentItem: Item {
                    implicitWidth: 12
                    implicitHeight: 26
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 6
                        anchors.bottomMargin: 6
                        anchors.leftMargin: 5
                        anchors.rightMargin: 4
                        radius: 2
                        color: infoScrollbarColor
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: infoFlickable
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => {
                if (infoFlickable.contentHeight <= infoFlickable.height)
                    return
                infoFlickable.contentY = Math.min(infoFlickable.contentHeight - infoFlickable.height,
                                                  Math.max(infoFlickable.originY,
                                                           infoFlickable.contentY - wheel.angleDelta.y))
            }
        }
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: (drag) => {
            if (drag.hasUrls && (dropManager.canDropImage(drag.urls) || dropManager.canDropUrls(drag.urls, drag.action)))
                drag.accept()
            else
                drag.accepted = false
        }
        onDropped: (drop) => {
            if (drop.hasUrls && dropManager.canDropImage(drop.urls)) {
                dropManager.droppedImage(drop.urls)
                drop.accept()
            } else if (drop.hasUrls && dropManager.canDropUrls(drop.urls, drop.action)) {
                dropManager.droppedFiles(drop.urls, drop.action)
                drop.accept()
            }
        }
    }
}
