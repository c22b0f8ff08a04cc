// The title under a card's cover: at most two lines, elided at the right.
import QtQuick

Text {
    leftPadding: 4
    rightPadding: 4
    maximumLineCount: 2
    wrapMode: Text.WordWrap
    elide: Text.ElideRight
    color: itemTitleColor
    font.letterSpacing: fontSpacing
    font.pointSize: fontSize
    font.family: fontFamily
}
