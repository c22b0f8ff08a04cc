// Everything known about one comic: the read mark, the favourite and the
// rating (written through comicInfoHelper), the title, the series facts, the
// synopsis and the people, places and publishing facts. Shown below the
// information view's flow and in the grid's panel for a single comic. Reads
// "comic", "comicInfo" and "comic_info_index" of the hosting view; each may
// be null, and any property of comicInfo may have no value.
import QtQuick
import QtQuick.Layouts

Rectangle {
    id: info

    property color infoColor: infoMetadataTextColor
    property font infoFont: Qt.font({ family: "Arial", pixelSize: 14 })
    property int topMargin: 27
    readonly property bool compact: width <= 650

    // What the bindings read; every one tolerates a null comicInfo.
    readonly property var meta: comicInfo
    readonly property bool readState: meta ? meta.read : false
    readonly property bool favoriteState: meta ? meta.isFavorite : false
    readonly property int ratingState: meta ? meta.rating : 0
    readonly property bool marksEnabled: meta ? (meta.canSetReadState ?? true) : true
    readonly property bool favoriteEnabled: meta ? (meta.available ?? true) : true

    function has(value) {
        return value !== undefined && value !== null && ("" + value) !== ""
    }
    function field(name) {
        return meta ? meta[name] : undefined
    }
    function text(name) {
        const value = field(name)
        return has(value) ? "" + value : ""
    }
    function isTrue(value) {
        return value === true || value === 1 || value === "1" || value === "true"
    }
    function entries(getter) {
        return meta ? meta[getter]() : []
    }
    function comicVineUrl(id) {
        // The id is one path segment whatever it holds: no stored id can
        // change the address's path or host.
        return "https://comicvine.gamespot.com/comic/4000-" + encodeURIComponent("" + id) + "/"
    }

    function setReadByUser(value) {
        if (!meta)
            return
        meta.read = value
        comicInfoHelper.setRead(comic_info_index, value)
    }
    function setFavoriteByUser(value) {
        if (!meta)
            return
        if (value)
            comicInfoHelper.addToFavorites(comic_info_index)
        else
            comicInfoHelper.removeFromFavorites(comic_info_index)
        meta.isFavorite = value
    }
    function setRatingByUser(value) {
        if (!meta)
            return
        meta.rating = value
        comicInfoHelper.rate(comic_info_index, value)
    }

    readonly property var authors: {
        if (!meta)
            return []
        const groups = [
            [ "getWriters", qsTr("writer") ],
            [ "getPencillers", qsTr("penciller") ],
            [ "getInkers", qsTr("inker") ],
            [ "getColorists", qsTr("colorist") ],
            [ "getLetterers", qsTr("letterer") ],
            [ "getCoverArtists", qsTr("cover artist") ],
            [ "getEditors", qsTr("editor") ],
            [ "getImprint", qsTr("imprint") ]
        ]
        const people = []
        for (const group of groups) {
            for (const name of meta[group[0]]())
                people.push({ "name": name, "role": group[1] })
        }
        return people
    }

    color: "transparent"
    implicitHeight: content.height + 2 * topMargin
    height: implicitHeight

    component SectionHeading: Text {
        color: infoTextColor
        font.family: "Arial"
        font.bold: true
        font.pixelSize: 18
        topPadding: 25
        bottomPadding: 5
    }
    component SectionText: Text {
        color: infoTextColor
        font.family: "Arial"
        font.pixelSize: 15
    }
    // In infoFont and infoColor (inline components do not see the ids here).
    component Fact: Text {
        font.family: "Arial"
        font.pixelSize: 14
        color: infoMetadataTextColor
        rightPadding: 20
    }

    // Wide mode: the read mark in a column of its own.
    Item {
        id: readColumn
        objectName: "wideReadColumn"
        visible: !info.compact
        x: 0
        y: info.topMargin
        width: 61
        height: 24
        InfoTick {
            objectName: "wideInfoTick"
            x: 27
            y: 5
            read: info.readState
            enabled: info.marksEnabled
            onReadChangedByUser: (value) => info.setReadByUser(value)
        }
    }

    Column {
        id: content
        objectName: "infoContent"
        x: info.compact ? 30 : readColumn.width
        width: info.compact ? info.width - 30 : Math.max(0, Math.min(960, info.width - readColumn.width))

        RowLayout {
            objectName: "compactMarks"
            visible: info.compact
            width: parent.width
            spacing: 0
            InfoTick {
                objectName: "compactInfoTick"
                Layout.topMargin: info.topMargin + 5
                Layout.alignment: Qt.AlignTop
                read: info.readState
                enabled: info.marksEnabled
                onReadChangedByUser: (value) => info.setReadByUser(value)
            }
            Item { Layout.fillWidth: true }
            InfoFavorites {
                objectName: "compactInfoFavorites"
                Layout.topMargin: info.topMargin + 2
                Layout.rightMargin: 17
                Layout.alignment: Qt.AlignTop
                active: info.favoriteState
                enabled: info.favoriteEnabled
                onActiveChangedByUser: (value) => info.setFavoriteByUser(value)
            }
            InfoRating {
                objectName: "compactInfoRating"
                Layout.topMargin: info.topMargin
                Layout.rightMargin: 30
                Layout.alignment: Qt.AlignTop
                rating: info.ratingState
                enabled: info.marksEnabled
                onRatingChangedByUser: (value) => info.setRatingByUser(value)
            }
        }

        RowLayout {
            width: parent.width
            spacing: 0
            Text {
                objectName: "infoTitle"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: info.compact ? 18 : info.topMargin
                Layout.rightMargin: info.compact ? 30 : 0
                text: comic ? comic.getInfoTitle() : ""
                color: infoTextColor
                font.family: "Arial"
                font.bold: true
                font.pixelSize: info.compact ? 18 : 21
                wrapMode: Text.WordWrap
            }
            InfoFavorites {
                objectName: "wideInfoFavorites"
                visible: !info.compact
                Layout.topMargin: info.topMargin + 1
                Layout.leftMargin: 12
                Layout.rightMargin: 17
                Layout.alignment: Qt.AlignTop
                active: info.favoriteState
                enabled: info.favoriteEnabled
                onActiveChangedByUser: (value) => info.setFavoriteByUser(value)
            }
            InfoRating {
                objectName: "wideInfoRating"
                visible: !info.compact
                Layout.topMargin: info.topMargin
                Layout.rightMargin: 30
                Layout.alignment: Qt.AlignTop
                rating: info.ratingState
                enabled: info.marksEnabled
                onRatingChangedByUser: (value) => info.setRatingByUser(value)
            }
        }

        Flow {
            objectName: "infoFacts"
            width: parent.width - 30
            topPadding: 6
            spacing: 0

            Fact {
                objectName: "infoVolume"
                text: info.text("volume")
                visible: text !== ""
            }
            Fact {
                objectName: "infoNumber"
                visible: info.has(info.field("number"))
                text: visible ? info.text("number") + "/" + info.text("count") : ""
            }
            Fact {
                objectName: "infoStoryArc"
                text: info.meta ? info.meta.getStoryArcInfoString() : ""
                visible: text !== ""
            }
            Fact {
                objectName: "infoAlternateSeries"
                text: info.meta ? info.meta.getAlternateSeriesString() : ""
                visible: text !== ""
            }
            Fact {
                objectName: "infoSeriesGroup"
                text: info.text("seriesGroup")
                visible: text !== ""
            }
            Fact {
                objectName: "infoGenre"
                text: info.text("genere")
                visible: text !== ""
            }
            Fact {
                objectName: "infoDate"
                text: info.text("date")
                visible: text !== ""
            }
            Fact {
                objectName: "infoPages"
                readonly property var pages: info.field("numPages")
                visible: info.has(pages) && Number(pages) > 0
                text: visible ? pages + " pages" : ""
            }
            Fact {
                objectName: "infoComicVineLink"
                readonly property var vineId: info.field("comicVineID")
                visible: info.has(vineId)
                text: qsTr("Show in Comic Vine")
                color: themeLinkColor
                font.underline: vineLinkArea.containsMouse
                MouseArea {
                    id: vineLinkArea
                    anchors.fill: parent
                    anchors.rightMargin: parent.rightPadding
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Qt.openUrlExternally(info.comicVineUrl(parent.vineId))
                }
            }
        }

        Text {
            objectName: "infoSynopsis"
            readonly property string synopsis: info.text("synopsis")
            visible: synopsis !== ""
            width: parent.width - 30
            topPadding: 22
            bottomPadding: 5
            textFormat: Text.RichText
            text: visible ? "<html><head><style>a { color: " + themeLinkColorStr
                            + "; text-decoration: none; }</style></head><body>" + synopsis + "</body></html>"
                          : ""
            color: infoTextColor
            font.family: "Arial"
            font.pixelSize: 15
            horizontalAlignment: Text.AlignJustify
            wrapMode: Text.WordWrap
            onLinkActivated: (link) => Qt.openUrlExternally(link)
        }

        SectionHeading {
            objectName: "charactersHeading"
            text: qsTr("Characters")
            visible: charactersRepeater.count > 0
        }
        Flow {
            width: parent.width - 30
            spacing: 20
            visible: charactersRepeater.count > 0
            Repeater {
                id: charactersRepeater
                model: info.entries("getCharacters")
                SectionText { required property string modelData; text: modelData }
            }
        }

        SectionHeading {
            objectName: "mainCharacterHeading"
            text: qsTr("Main character or team")
            visible: mainCharacter.text !== ""
        }
        SectionText {
            id: mainCharacter
            objectName: "mainCharacter"
            width: parent.width - 30
            wrapMode: Text.WordWrap
            text: info.text("mainCharacterOrTeam")
            visible: text !== ""
        }

        SectionHeading {
            objectName: "teamsHeading"
            text: qsTr("Teams")
            visible: teamsRepeater.count > 0
        }
        Flow {
            width: parent.width - 30
            spacing: 20
            visible: teamsRepeater.count > 0
            Repeater {
                id: teamsRepeater
                model: info.entries("getTeams")
                SectionText { required property string modelData; text: modelData }
            }
        }

        SectionHeading {
            objectName: "locationsHeading"
            text: qsTr("Locations")
            visible: locationsRepeater.count > 0
        }
        Flow {
            width: parent.width - 30
            spacing: 20
            visible: locationsRepeater.count > 0
            Repeater {
                id: locationsRepeater
                model: info.entries("getLocations")
                SectionText { required property string modelData; text: modelData }
            }
        }

        SectionHeading {
            objectName: "authorsHeading"
            text: qsTr("Authors")
            visible: info.authors.length > 0
        }
        Flow {
            width: parent.width - 30
            spacing: 20
            visible: info.authors.length > 0
            Repeater {
                model: info.authors
                Column {
                    required property var modelData
                    SectionText { text: modelData.name }
                    Text {
                        text: modelData.role
                        color: infoMetadataTextColor
                        font.family: "Arial"
                        font.italic: true
                        font.pixelSize: 13
                    }
                }
            }
        }

        SectionHeading {
            objectName: "publisherHeading"
            text: qsTr("Publisher")
            visible: publisherText.visible || formatText.visible || colorText.visible || ageRatingText.visible
        }
        Flow {
            objectName: "publisherFacts"
            width: parent.width - 30
            spacing: 20
            SectionText {
                id: publisherText
                text: info.text("publisher")
                visible: text !== ""
            }
            SectionText {
                id: formatText
                text: info.text("format")
                visible: text !== ""
            }
            SectionText {
                objectName: "typeText"
                text: info.meta ? info.meta.getTypeString() : ""
                visible: text !== ""
            }
            SectionText {
                id: colorText
                text: qsTr("color")
                visible: info.isTrue(info.field("color"))
            }
            SectionText {
                objectName: "languageText"
                text: info.text("languageISO")
                visible: text !== ""
            }
            SectionText {
                id: ageRatingText
                text: info.text("ageRating")
                visible: text !== ""
            }
        }
    }
}
