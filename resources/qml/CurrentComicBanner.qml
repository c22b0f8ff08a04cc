// The grid's header outside the library root: the first unread comic of the
// folder or list with its cover, facts, synopsis and a "Read" button; a plain
// top margin when there is none.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects

Item {
    id: header

    readonly property bool bannerVisible: currentIndexHelper.currentComicBannerVisible
    readonly property var bannerComic: currentComic
    readonly property var bannerInfo: currentComicInfo

    function has(value) {
        return value !== undefined && value !== null && ("" + value) !== ""
    }
    function field(name) {
        return bannerInfo ? bannerInfo[name] : undefined
    }
    function text(name) {
        const value = field(name)
        return has(value) ? "" + value : ""
    }
    // True where the synopsis scrolls the wheel itself.
    function handlesWheelAt(position) {
        if (!bannerVisible || !synopsisFlickable.visible)
            return false
        const local = mapToItem(synopsisFlickable, position.x, position.y)
        return local.x >= 0 && local.y >= 0 && local.x < synopsisFlickable.width
                && local.y < synopsisFlickable.height
                && synopsisFlickable.contentHeight > synopsisFlickable.height
    }

    height: bannerVisible ? 270 : 20

    component Fact: Text {
        font.family: "Arial"
        font.pixelSize: 14
        color: infoMetadataTextColor
        rightPadding: 20
    }

    Rectangle {
        id: banner
        objectName: "currentComicBanner"
        width: parent.width
        height: 250
        visible: header.bannerVisible
        color: currentComicBackgroundColor

        Image {
            id: cover
            objectName: "bannerCover"
            anchors.fill: parent
            anchors.leftMargin: 15
            anchors.rightMargin: 15
            anchors.bottomMargin: 15
            horizontalAlignment: Image.AlignLeft
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            asynchronous: true
            cache: false
            source: header.bannerInfo && header.bannerVisible ? comicsList.comicCoverUrlForHash(header.bannerInfo.hash) : ""
            layer.enabled: showDropShadow
            layer.effect: DropShadow {
                color: currentComicCoverShadowColor
                radius: 8
                samples: 17
                horizontalOffset: 0
                verticalOffset: 0
            }
        }

        Column {
            id: details
            x: 15 + cover.paintedWidth + 15
            y: 0
            width: banner.width - x
            height: banner.height
            spacing: 9

            Text {
                objectName: "bannerTitle"
                width: parent.width - 20
                topPadding: 7
                text: header.bannerComic ? header.bannerComic.getTitleIncludingNumber() : ""
                color: infoTextColor
                font.family: "Arial"
                font.bold: true
                font.pixelSize: 21
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Flow {
                id: facts
                objectName: "bannerFacts"
                width: parent.width - 20
                spacing: 0

                Fact { objectName: "bannerVolume"; text: header.text("volume"); visible: text !== "" }
                Fact {
                    objectName: "bannerNumber"
                    visible: header.has(header.field("number"))
                    text: visible ? header.text("number") + "/" + header.text("count") : ""
                }
                Fact {
                    objectName: "bannerStoryArc"
                    text: header.bannerInfo ? header.bannerInfo.getStoryArcInfoString() : ""
                    visible: text !== ""
                }
                Fact {
                    objectName: "bannerAlternateSeries"
                    text: header.bannerInfo ? header.bannerInfo.getAlternateSeriesString() : ""
                    visible: text !== ""
                }
                Fact { objectName: "bannerSeriesGroup"; text: header.text("seriesGroup"); visible: text !== "" }
                Fact { objectName: "bannerGenre"; text: header.text("genere"); visible: text !== "" }
                Fact { objectName: "bannerDate"; text: header.text("date"); visible: text !== "" }
                Fact {
                    objectName: "bannerPages"
                    readonly property var pages: header.field("numPages")
                    visible: header.has(pages) && Number(pages) > 0
                    text: visible ? pages + " pages" : ""
                }
                Fact {
                    objectName: "bannerComicVineLink"
                    readonly property var vineId: header.field("comicVineID")
                    visible: header.has(vineId)
                    text: qsTr("Show in Comic Vine")
                    color: themeLinkColor
                    font.underline: vineArea.containsMouse
                    MouseArea {
                        id: vineArea
                        anchors.fill: parent
                        anchors.rightMargin: parent.rightPadding
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Qt.openUrlExternally("https://comicvine.gamespot.com/comic/4000-"
                                                        + encodeURIComponent("" + parent.vineId) + "/")
                    }
                }
            }

        }


        // The synopsis, faded at the edges where more text lies beyond.
        Item {
            id: synopsisBox
            readonly property string synopsis: header.text("synopsis")
            visible: synopsis !== ""
            x: details.x
            y: details.y + facts.y + facts.height + details.spacing
            width: Math.min(960, details.width - 30)
            height: Math.max(0, readButton.y - 8 - y - 6)

            Flickable {
                id: synopsisFlickable
                objectName: "bannerSynopsis"
                anchors.fill: parent
                anchors.topMargin: 6
                clip: true
                contentWidth: width
                contentHeight: synopsisText.height
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick

                readonly property real position: visibleArea.yPosition
                readonly property real size: visibleArea.heightRatio
                readonly property bool fadeTop: position > 0.001
                readonly property bool fadeBottom: size < 0.999 && position + size < 0.999

                Text {
                    id: synopsisText
                    objectName: "bannerSynopsisText"
                    width: synopsisFlickable.width - 12
                    textFormat: Text.RichText
                    text: synopsisBox.visible ? "<html><head><style>a { color: " + themeLinkColorStr
                                                + "; text-decoration: none; }</style></head><body>"
                                                + synopsisBox.synopsis + "</body></html>" : ""
                    color: infoTextColor
                    font.family: "Arial"
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                    onLinkActivated: (link) => Qt.openUrlExternally(link)
                }

                layer.enabled: fadeTop || fadeBottom
                layer.effect: ThresholdMask {
                    maskSource: fadeMask
                    threshold: 0.5
                    spread: 1.0
                }

                ScrollBar.vertical: ScrollBar {
                    // Outside the faded layer, so the fade never dims it.
                    parent: synopsisBox
                    x: synopsisBox.width - width
                    y: 6
                    height: synopsisBox.height - 6
                    visible: synopsisFlickable.contentHeight > synopsisFlickable.height
                }
            }

            Item {
                id: fadeMask
                width: synopsisFlickable.width
                height: synopsisFlickable.height
                visible: false
                layer.enabled: true
                readonly property real fade: Math.min(24, height * 0.45)
                property color topColor: synopsisFlickable.fadeTop ? "transparent" : "white"
                property color bottomColor: synopsisFlickable.fadeBottom ? "transparent" : "white"
                Behavior on topColor { ColorAnimation { duration: 120 } }
                Behavior on bottomColor { ColorAnimation { duration: 120 } }
                Rectangle {
                    width: parent.width
                    height: parent.fade
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: fadeMask.topColor }
                        GradientStop { position: 1.0; color: "white" }
                    }
                }
                Rectangle {
                    y: parent.fade
                    width: parent.width
                    height: Math.max(0, parent.height - 2 * parent.fade)
                    color: "white"
                }
                Rectangle {
                    y: parent.height - parent.fade
                    width: parent.width
                    height: parent.fade
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "white" }
                        GradientStop { position: 1.0; color: fadeMask.bottomColor }
                    }
                }
            }
        }

        Button {
            id: readButton
            objectName: "readButton"
            x: details.x
            y: cover.y + cover.height - 15 - height
            width: 100
            height: 30
            text: qsTr("Read")
            Accessible.name: qsTr("Read")
            background: Rectangle {
                radius: height / 2
                color: buttonColor
                border.color: buttonColor
                border.width: readButton.activeFocus ? 2 : 1
                layer.enabled: showDropShadow && !readButton.pressed
                layer.effect: DropShadow {
                    color: buttonShadowColor
                    radius: 8
                    samples: 17
                    horizontalOffset: 0
                    verticalOffset: 0
                }
            }
            contentItem: Text {
                text: readButton.text
                color: buttonTextColor
                font.family: "Arial"
                font.bold: true
                font.pointSize: 12
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: comicOpener.triggerOpenCurrentComic()
        }
    }
}
