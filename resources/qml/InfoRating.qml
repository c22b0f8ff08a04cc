// Five stars: hover lights them up to the pointer, a click sets the rating.
import QtQuick
import Qt5Compat.GraphicalEffects

Row {
    id: stars
    property int rating: 0
    // The star under the pointer, counted from 1; 0 while the pointer is away.
    property int mouseIndex: 0
    signal ratingChangedByUser(int rating)

    spacing: 0
    opacity: enabled ? 1.0 : 0.4

    Repeater {
        model: 5
        delegate: Item {
            id: star
            required property int index
            readonly property bool lit: index < (stars.mouseIndex > 0 ? stars.mouseIndex : stars.rating)
            objectName: "star" + (index + 1)
            width: 25
            height: 20

            Image {
                id: image
                anchors.fill: parent
                source: "info-rating.svg"
                sourceSize: Qt.size(25, 20)
                visible: false
            }
            ColorOverlay {
                anchors.fill: image
                source: image
                color: star.lit ? ratingSelectedColor : ratingUnselectedColor
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onEntered: stars.mouseIndex = star.index + 1
                onPositionChanged: stars.mouseIndex = star.index + 1
                onExited: stars.mouseIndex = 0
                onClicked: stars.ratingChangedByUser(stars.mouseIndex > 0 ? stars.mouseIndex : star.index + 1)
            }
        }
    }
}
