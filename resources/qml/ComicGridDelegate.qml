// A comic card of the grid: the cover with its marks, the title, the number,
// the pages and the rating with its menu. The selection lives in the view;
// the card asks for every change through its signals and the selection
// helper.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects

Item {
    id: card

    required property int index
    required property int source_index
    required property var number
    required property var title
    required property var num_pages
    required property var read_column
    required property var current_page
    required property var rating
    required property var has_been_opened
    required property var cover_path
    required property var available
    required property var added_date
    required property var show_recent
    required property var recent_range

    property int currentViewIndex: -1
    property var selectionHelper: null
    readonly property var selectionRevision: selectionHelper ? selectionHelper.selectionRevision : 0
    readonly property bool selected: selectionRevision >= 0 && selectionHelper
                                     ? selectionHelper.isSelectedIndex(source_index) : false
    readonly property alias interactionItem: realCell

    readonly property bool isAvailable: available !== false
    readonly property bool isOpened: !!has_been_opened
    readonly property string unavailableSvg: "qrc:/images/unavailableCover.svg"
    readonly property bool unavailableArt: ("" + cover_path) === "qrc:/images/unavailableCover.png"
    property bool coverLoadFailed: false
    property var ratingMenu: null
    property bool dragStarted: false

    signal activateRequested(int viewRow)
    signal clearFolderFocusRequested()
    signal contextMenuRequested(point localPosition)
    signal focusViewRowRequested(int viewRow)
    signal rateRequested(int sourceRow, int rating)
    signal selectRangeRequested(int from, int to)
    signal setCurrentViewRowRequested(int viewRow)
    signal setCurrentComicRowRequested(int sourceRow)
    signal startDragRequested()

    function isRecent() {
        return !!show_recent && (Date.now() / 1000 - Number(added_date ?? 0)) < Number(recent_range ?? 0)
    }

    function openRatingMenu() {
        selectionHelper.selectOnly(source_index)
        setCurrentViewRowRequested(index)
        if (!ratingMenu)
            ratingMenu = ratingMenuComponent.createObject(card)
        ratingMenu.popup()
    }

    scale: area.containsMouse ? 1.025 : 1.0
    Behavior on scale { NumberAnimation { duration: 90 } }

    BorderImage {
        anchors.fill: realCell
        anchors.margins: -10
        source: "prerendered_cover_shadow.png"
        border { left: 10; top: 10; right: 10; bottom: 10 }
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
        visible: showDropShadow
    }

    Rectangle {
        objectName: "selectionFrame"
        anchors.fill: realCell
        anchors.margins: -2
        radius: 2
        color: "transparent"
        border.width: 3
        border.color: cellSelectedBorderColor
        opacity: card.selected ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Rectangle {
        id: realCell
        objectName: "realCell"
        width: itemWidth
        height: itemHeight
        anchors.centerIn: parent
        color: card.selected ? cellSelectedColor : cellColor

        // What the mouse area drags: it never moves (its limits are 0), but
        // the drag threshold still tells when a drag gesture began.
        Item {
            id: dragTarget
            width: 1
            height: 1
            Drag.active: area.drag.active
            Drag.hotSpot.x: 32
            Drag.hotSpot.y: 32
            Drag.dragType: Drag.None
            Drag.proposedAction: Qt.CopyAction
            Drag.onActiveChanged: {
                if (Drag.active && !card.dragStarted) {
                    card.dragStarted = true
                    card.startDragRequested()
                } else {
                    card.dragStarted = false
                }
            }
        }

        Image {
            id: cover
            objectName: "comicCover"
            width: coverWidth
            height: coverHeight
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            smooth: true
            mipmap: true
            cache: false
            readonly property bool showsUnavailableArt: card.unavailableArt || card.coverLoadFailed
            source: showsUnavailableArt ? card.unavailableSvg : (card.cover_path ?? "")
            // Covers are decoded near the size the card shows them: scrolling
            // creates cards all the time, and a full-size decode, upload and
            // mipmap chain for each made the frames wait. The decode size
            // grows in steps of half the smallest cover (156 x 236), never
            // below the shown size: a new source size reloads (and blanks)
            // the cover, so dragging the size slider does that twice, not at
            // every step. Each side steps on its own: the two change one
            // after the other when the cover size does.
            sourceSize.width: showsUnavailableArt ? Math.ceil(Math.max(width, height * 480 / 700))
                                                  : Math.ceil(width * Screen.devicePixelRatio / 78) * 78
            sourceSize.height: showsUnavailableArt ? undefined : Math.ceil(height * Screen.devicePixelRatio / 118) * 118
            onStatusChanged: {
                if (status === Image.Error && !card.isAvailable)
                    card.coverLoadFailed = true
            }
            layer.enabled: !card.isAvailable
            layer.effect: Desaturate { desaturation: 1.0 }
        }
        Rectangle {
            anchors.fill: cover
            color: "transparent"
            border.width: 1
            border.color: comicCoverBorderColor
        }
        Rectangle {
            objectName: "newDot"
            x: 5
            y: 5
            width: 10
            height: 10
            radius: 5
            color: newItemColor
            visible: card.isRecent()
        }
        Image {
            objectName: "readMark"
            anchors.top: cover.top
            anchors.right: cover.right
            anchors.margins: 9
            width: 23
            height: 23
            sourceSize: Qt.size(23, 23)
            source: !show_marks ? "" : card.read_column ? "tick.svg" : card.isOpened ? "reading.svg" : ""
            visible: source != ""
        }

        CardTitle {
            objectName: "cardTitle"
            anchors.top: cover.bottom
            anchors.topMargin: 4
            width: parent.width
            text: card.title ?? ""
        }

        Text {
            objectName: "cardNumber"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            visible: card.number !== undefined && card.number !== null && ("" + card.number) !== ""
            text: "<b>#</b>" + (card.number ?? "")
            textFormat: Text.StyledText
            color: itemDetailsColor
            font.letterSpacing: fontSpacing
            font.pointSize: fontSize
            font.family: fontFamily
        }

        Image {
            id: pageIcon
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: 8
            height: 10
            sourceSize: Qt.size(8, 10)
            source: "page.svg"
        }
        Text {
            id: pagesText
            objectName: "cardPages"
            anchors.right: pageIcon.left
            anchors.rightMargin: 4
            anchors.verticalCenter: pageIcon.verticalCenter
            text: card.isOpened ? (card.current_page ?? 0) + "/" + (card.num_pages ?? 0) : "" + (card.num_pages ?? 0)
            color: itemDetailsColor
            font.letterSpacing: fontSpacing
            font.pointSize: fontSize
            font.family: fontFamily
        }
        Image {
            id: star
            objectName: "ratingStar"
            anchors.right: pageIcon.left
            anchors.rightMargin: Math.floor(pagesText.width) + 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6.5
            width: 11
            height: 11
            sourceSize: Qt.size(11, 11)
            source: "star.svg"
        }
        Text {
            objectName: "cardRating"
            anchors.right: star.left
            anchors.rightMargin: 4
            anchors.verticalCenter: star.verticalCenter
            text: Number(card.rating ?? 0) > 0 ? "" + card.rating : "-"
            color: itemDetailsColor
            font.letterSpacing: fontSpacing
            font.pointSize: fontSize
            font.family: fontFamily
        }

        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            drag.target: dragTarget
            drag.minimumX: 0
            drag.maximumX: 0
            drag.minimumY: 0
            drag.maximumY: 0

            onDoubleClicked: {
                card.selectionHelper.selectOnly(card.source_index)
                card.setCurrentViewRowRequested(card.index)
                card.activateRequested(card.index)
            }
            onPressed: (mouse) => {
                const current = card.currentViewIndex
                card.clearFolderFocusRequested()
                if (mouse.modifiers & Qt.ShiftModifier) {
                    if (card.index < current) {
                        card.selectRangeRequested(card.index, current)
                        card.setCurrentViewRowRequested(card.index)
                    } else if (card.index > current) {
                        card.selectRangeRequested(current, card.index)
                        card.setCurrentViewRowRequested(card.index)
                    }
                }
                if (mouse.button === Qt.RightButton) {
                    if (!card.selected)
                        card.focusViewRowRequested(card.index)
                    card.contextMenuRequested(Qt.point(mouse.x, mouse.y))
                    mouse.accepted = false
                    return
                }
                if (mouse.modifiers & Qt.ControlModifier) {
                    if (card.selected) {
                        if (card.selectionHelper.numItemsSelected() > 1) {
                            card.selectionHelper.deselectIndex(card.source_index)
                            if (current === card.index)
                                card.setCurrentComicRowRequested(card.selectionHelper.lastSelectedIndex())
                        }
                    } else {
                        card.selectionHelper.selectIndex(card.source_index)
                        card.setCurrentViewRowRequested(card.index)
                    }
                } else if (!(mouse.modifiers & Qt.ShiftModifier)) {
                    if (!card.selected)
                        card.focusViewRowRequested(card.index)
                    card.setCurrentViewRowRequested(card.index)
                }
            }
            onReleased: (mouse) => {
                if (mouse.button === Qt.LeftButton
                        && !(mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) && card.selected
                        && !card.dragStarted)
                    card.focusViewRowRequested(card.index)
            }
        }

        // Above the card's mouse area: a press on the star opens the menu.
        MouseArea {
            objectName: "ratingArea"
            anchors.centerIn: star
            width: 22
            height: 22
            onPressed: card.openRatingMenu()
        }
    }

    TextMetrics {
        id: resetMetrics
        text: qsTranslate("LibraryWindowActions", "Reset rating")
    }

    component RatingMenuItem: MenuItem {
        property int rating: 0
        objectName: "rate" + rating
        text: "" + rating
        height: 30
        padding: 6
    }

    Component {
        id: ratingMenuComponent
        Menu {
            id: menu
            objectName: "ratingMenu"
            padding: 6
            width: resetMetrics.width + 12 + leftPadding + rightPadding
            RatingMenuItem { rating: 1; onTriggered: card.rateRequested(card.source_index, rating) }
            RatingMenuItem { rating: 2; onTriggered: card.rateRequested(card.source_index, rating) }
            RatingMenuItem { rating: 3; onTriggered: card.rateRequested(card.source_index, rating) }
            RatingMenuItem { rating: 4; onTriggered: card.rateRequested(card.source_index, rating) }
            RatingMenuItem { rating: 5; onTriggered: card.rateRequested(card.source_index, rating) }
            MenuSeparator { }
            RatingMenuItem {
                objectName: "resetRating"
                rating: 0
                text: qsTranslate("LibraryWindowActions", "Reset rating")
                onTriggered: card.rateRequested(card.source_index, 0)
            }
        }
    }
}
