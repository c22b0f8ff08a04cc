// A label or value of the grid's information panels.
import QtQuick

Text {
    color: infoTextColor
    font.family: fontFamily
    font.pointSize: fontSize + 1
    wrapMode: Text.WordWrap
}
