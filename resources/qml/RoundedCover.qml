// A cover with rounded corners, optionally in grey, with a thin outline.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: rounded
    property url source
    property bool grayscale: false
    property color outlineColor: "transparent"
    property real radius: 10
    readonly property int status: image.status

    Image {
        id: image
        anchors.fill: parent
        source: rounded.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        mipmap: true
        cache: true
        visible: false
    }
    Item {
        id: mask
        anchors.fill: parent
        visible: false
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: rounded.radius
        }
    }
    // Threshold and spread keep the edge smooth when the cover is turned.
    ThresholdMask {
        anchors.fill: parent
        source: image
        maskSource: mask
        threshold: 0.5
        spread: 1.0
        layer.enabled: rounded.grayscale
        layer.effect: Desaturate { desaturation: 1.0 }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: rounded.radius
        border.width: 1
        border.color: rounded.outlineColor
        antialiasing: true
    }
}
