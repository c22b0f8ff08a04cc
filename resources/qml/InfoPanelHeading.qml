// The heading of one of the grid's information panels.
import QtQuick

Text {
    color: infoTextColor
    font.family: "Arial"
    font.pixelSize: 21
    font.bold: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
}
