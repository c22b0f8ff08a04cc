// The grid of covers: folder, list and comic cards under the continue-reading
// strip (library root) or the current-comic banner, over the blurred cover,
// with the information panel beside it. Every decision about selection,
// focus, opening, drops and menus is the view's: the scene asks through the
// objects of its root context.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Qt.labs.qmlmodels
import com.tessary.ComicModel 1.0
import com.tessary.ComicInfo 1.0
import com.tessary.GridContentModel 1.0

SplitView {
    id: root
    orientation: Qt.Horizontal

    handle: Rectangle {
        implicitWidth: 10
        color: infoBackgroundColor
        border.width: 0
    }

    Rectangle {
        id: main
        objectName: "main"
        clip: true
        color: backgroundColor
        SplitView.fillWidth: true
        SplitView.minimumWidth: coverWidth + 100

        Image {
            id: backgroundCover
            anchors.fill: parent
            source: backgroundImage
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
            asynchronous: true
            cache: false
            visible: false
        }
        FastBlur {
            objectName: "gridBackground"
            anchors.fill: backgroundCover
            source: backgroundCover
            // The blur's reach in pixels: the largest blur asked for.
            radius: Math.max(2, Number(backgroundBlurRadius ?? 0))
            opacity: Number(backgroundBlurOpacity ?? 0)
            visible: backgroundBlurVisible && backgroundCover.status === Image.Ready
        }

        DelegateChooser {
            id: chooser
            role: "item_kind"

            DelegateChoice {
                roleValue: GridContentModel.FolderItem
                delegate: FolderGridDelegate {
                    width: grid.cellWidth
                    height: grid.cellHeight
                    selected: currentIndexHelper.focusedFolderRow === index
                    onFocusRequested: {
                        comicsSelectionHelper.clear()
                        grid.focusItemFromPointer(index)
                    }
                    onOpenRequested: currentIndexHelper.openFolder(index)
                    onContextMenuRequested: (localPosition) => {
                        const point = interactionItem.mapToItem(main, localPosition.x, localPosition.y)
                        contextMenuHelper.requestItemContextMenu(Qt.point(point.x, point.y), index)
                    }
                }
            }
            DelegateChoice {
                roleValue: GridContentModel.ListCardItem
                delegate: ListGridDelegate {
                    width: grid.cellWidth
                    height: grid.cellHeight
                    selected: currentIndexHelper.focusedFolderRow === index
                    onFocusRequested: {
                        comicsSelectionHelper.clear()
                        grid.focusItemFromPointer(index)
                    }
                    onOpenRequested: currentIndexHelper.openListCard(index)
                }
            }
            DelegateChoice {
                roleValue: GridContentModel.ComicItem
                delegate: ComicGridDelegate {
                    width: grid.cellWidth
                    height: grid.cellHeight
                    currentViewIndex: grid.currentIndex
                    selectionHelper: comicsSelectionHelper
                    onActivateRequested: (viewRow) => currentIndexHelper.activateItem(viewRow)
                    onClearFolderFocusRequested: currentIndexHelper.clearFolderFocus()
                    onContextMenuRequested: (localPosition) => {
                        const point = interactionItem.mapToItem(main, localPosition.x, localPosition.y)
                        contextMenuHelper.requestItemContextMenu(Qt.point(point.x, point.y), index)
                    }
                    onFocusViewRowRequested: (viewRow) => grid.focusItemFromPointer(viewRow)
                    onRateRequested: (sourceRow, rating) => comicRatingHelper.rate(sourceRow, rating)
                    onSelectRangeRequested: (from, to) => currentIndexHelper.selectComicRange(from, to)
                    onSetCurrentViewRowRequested: (viewRow) => grid.setCurrentIndexFromPointer(viewRow)
                    onSetCurrentComicRowRequested: (sourceRow) =>
                        grid.setCurrentIndexFromPointer(currentIndexHelper.viewRowForComicRow(sourceRow))
                    onStartDragRequested: dragManager.startDrag()
                }
            }
            DelegateChoice {
                roleValue: GridContentModel.SpacerItem
                delegate: Item {
                    width: grid.cellWidth
                    height: grid.cellHeight
                }
            }
        }

        Component {
            id: continueReadingHeader
            ContinueReadingGridHeader {
                width: main.width
                contentModel: currentIndexHelper.rootContinueReadingModel
                sectionVisible: currentIndexHelper.globalContinueReadingEnabled
                onOpenRequested: (index) => currentIndexHelper.openContinueReadingComic(index)
                onContextMenuRequested: (index, position) => {
                    const point = mapToItem(main, position.x, position.y)
                    currentIndexHelper.requestContinueReadingComicContextMenu(Qt.point(point.x, point.y), index)
                }
            }
        }
        Component {
            id: currentComicBanner
            CurrentComicBanner {
                width: main.width
            }
        }

        Rectangle {
            id: topScrollView
            objectName: "topScrollView"
            anchors.fill: parent
            color: "transparent"

            function scrollToOrigin() {
                grid.contentY = grid.originY
                grid.contentX = grid.originX
            }

            function capturePosition() {
                const probeX = Math.max(1, grid.cellWidth / 2)
                const probeY = grid.contentY + 1
                const viewRow = grid.indexAt(probeX, probeY)
                if (viewRow < 0) {
                    return { "header": true, "viewRow": -1, "offset": grid.contentY - grid.originY,
                             "itemExtent": Math.max(1, -grid.originY) }
                }
                const item = grid.itemAtIndex(viewRow)
                return { "header": false, "viewRow": viewRow, "offset": grid.contentY - (item ? item.y : 0),
                         "itemExtent": grid.cellHeight }
            }

            function restorePosition(viewRow, offset, oldItemExtent) {
                if (viewRow < 0) {
                    const currentExtent = Math.max(1, -grid.originY)
                    const headerOffset = oldItemExtent === currentExtent
                            ? offset : offset * currentExtent / Math.max(1, oldItemExtent)
                    grid.contentY = grid.originY + headerOffset
                    return
                }
                grid.positionViewAtIndex(viewRow, GridView.Beginning)
                const rowOffset = oldItemExtent === grid.cellHeight
                        ? offset : offset * grid.cellHeight / Math.max(1, oldItemExtent)
                grid.contentY = Math.min(Math.max(grid.contentY + rowOffset, grid.originY),
                                         Math.max(grid.originY, grid.contentHeight - grid.height + grid.originY))
            }

            GridView {
                id: grid
                objectName: "grid"
                anchors.fill: parent
                model: comicsList
                delegate: chooser
                cellHeight: cellCustomHeight
                header: currentIndexHelper.rootFolder ? continueReadingHeader : currentComicBanner
                bottomMargin: 10
                pixelAligned: true
                highlightFollowsCurrentItem: true
                currentIndex: -1
                cacheBuffer: 0
                focus: true
                interactive: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds

                function numCellsPerRow() {
                    return Math.floor(width / cellCustomWidth)
                }

                function calculateCellWidths(cWidth) {
                    const wholeCells = Math.max(1, Math.floor(width / cWidth))
                    const rest = width - cWidth * wholeCells
                    cellWidth = cWidth + Math.floor(rest / wholeCells)
                    currentIndexHelper.setGridColumnCount(wholeCells)
                }

                function firstVisibleSelectableIndex() {
                    if (count === 0)
                        return -1
                    const columns = Math.max(1, numCellsPerRow())
                    const visibleRow = Math.max(0, Math.floor((contentY - originY) / cellHeight))
                    return currentIndexHelper.nearestSelectableRow(Math.min(visibleRow * columns, count - 1), 1)
                }

                // A click never scrolls the grid.
                function setCurrentIndexFromPointer(index) {
                    const x = contentX
                    const y = contentY
                    currentIndex = index
                    contentX = x
                    contentY = y
                }

                function focusItemFromPointer(index) {
                    const x = contentX
                    const y = contentY
                    currentIndexHelper.focusItem(index)
                    contentX = x
                    contentY = y
                }

                onWidthChanged: calculateCellWidths(cellCustomWidth)
                Component.onCompleted: calculateCellWidths(cellCustomWidth)

                move: Transition { NumberAnimation { properties: "x,y"; duration: 250 } }
                moveDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 250 } }
                removeDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 250 } }
                displaced: Transition { NumberAnimation { properties: "x,y"; duration: 250 } }
                remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 250 } }

                // Clicks on empty space, also below the last row.
                MouseArea {
                    objectName: "emptySpace"
                    // Behind the cards, where the viewport is.
                    parent: grid.contentItem
                    z: -1
                    x: -grid.contentItem.x
                    y: -grid.contentItem.y
                    width: grid.width
                    height: grid.height
                    acceptedButtons: Qt.LeftButton
                    onClicked: (mouse) => {
                        if (mouse.modifiers !== Qt.NoModifier)
                            return
                        comicsSelectionHelper.clear()
                        currentIndexHelper.clearFolderFocus()
                        grid.currentIndex = -1
                        grid.forceActiveFocus()
                    }
                }

                Keys.onPressed: (event) => {
                    if (event.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) {
                        event.accepted = true
                        return
                    }
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        currentIndexHelper.activateItem(currentIndex)
                        event.accepted = true
                        return
                    }
                    const arrows = [ Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down ]
                    if (arrows.indexOf(event.key) < 0)
                        return
                    if (currentIndex < 0) {
                        const initial = firstVisibleSelectableIndex()
                        if (initial >= 0) {
                            comicsSelectionHelper.clear()
                            currentIndexHelper.focusItem(initial)
                            currentIndex = initial
                        }
                        event.accepted = true
                        return
                    }
                    let target = currentIndex
                    let direction = 1
                    if (event.key === Qt.Key_Right) {
                        target = Math.min(currentIndex + 1, count - 1)
                    } else if (event.key === Qt.Key_Left) {
                        target = Math.max(0, currentIndex - 1)
                        direction = -1
                    } else if (event.key === Qt.Key_Up) {
                        target = Math.max(0, currentIndex - numCellsPerRow())
                        direction = -1
                    } else {
                        target = Math.min(currentIndex + numCellsPerRow(), count - 1)
                    }
                    target = currentIndexHelper.nearestSelectableRow(target, direction)
                    currentIndex = -1
                    comicsSelectionHelper.clear()
                    currentIndexHelper.focusItem(target)
                    currentIndex = target
                    event.accepted = true
                }

                ScrollBar.vertical: ScrollBar {
                    objectName: "gridScrollBar"
                    visible: grid.contentHeight > grid.height
                    contentItem: Item {
                        implicitWidth: 12
                        implicitHeight: 26
                        Rectangle {
                            anchors.fill: parent
                            anchors.topMargin: 6
                            anchors.leftMargin: 3
                            anchors.rightMargin: 2
                            anchors.bottomMargin: 6
                            radius: 3.5
                            color: scrollbarColor
                            border.width: 1
                            border.color: scrollbarBorderColor
                        }
                    }
                }
            }

            // One wheel notch moves 120 pixels, without animation; where the
            // header scrolls the wheel itself, it goes there.
            MouseArea {
                objectName: "gridWheel"
                anchors.fill: grid
                acceptedButtons: Qt.NoButton
                onWheel: (wheel) => {
                    const header = grid.headerItem
                    if (header && header.handlesWheelAt) {
                        const position = mapToItem(header, wheel.x, wheel.y)
                        if (header.handlesWheelAt(Qt.point(position.x, position.y))) {
                            wheel.accepted = false
                            return
                        }
                    }
                    if (grid.contentHeight <= grid.height)
                        return
                    grid.contentY = Math.min(grid.contentHeight - grid.height + grid.originY,
                                             Math.max(grid.originY, grid.contentY - wheel.angleDelta.y))
                }
            }

            DropArea {
                objectName: "gridDropArea"
                anchors.fill: grid

                function cardAt(x, y) {
                    const contentPoint = mapToItem(grid.contentItem, x, y)
                    const viewRow = grid.indexAt(contentPoint.x, contentPoint.y)
                    if (viewRow < 0)
                        return -1
                    const item = grid.itemAtIndex(viewRow)
                    if (!item || !item.interactionItem)
                        return -1
                    const local = mapToItem(item.interactionItem, x, y)
                    const inside = local.x >= 0 && local.y >= 0 && local.x < item.interactionItem.width
                            && local.y < item.interactionItem.height
                    return inside ? viewRow : -1
                }

                onEntered: (drag) => {
                    if (drag.hasUrls) {
                        drag.accepted = dropManager.canDropImage(drag.urls)
                                || dropManager.canDropUrls(drag.urls, drag.action)
                    } else {
                        drag.accepted = dropManager.canDropFormats(drag.formats)
                    }
                }
                onDropped: (drop) => {
                    if (drop.hasUrls && dropManager.canDropImage(drop.urls)) {
                        const viewRow = cardAt(drop.x, drop.y)
                        if (viewRow >= 0) {
                            dropManager.droppedImageAt(drop.urls, viewRow)
                            drop.accept()
                        }
                        return
                    }
                    if (drop.hasUrls && dropManager.canDropUrls(drop.urls, drop.action)) {
                        dropManager.droppedFiles(drop.urls, drop.action)
                        drop.accept()
                        return
                    }
                    if (dropManager.canDropFormats(drop.formats)) {
                        const realIndex = grid.indexAt(drop.x, drop.y + grid.contentY)
                        let destIndex = grid.count
                        if (realIndex !== -1) {
                            const item = grid.itemAtIndex(realIndex)
                            const localX = item ? mapToItem(item, drop.x, drop.y).x : 0
                            destIndex = localX < grid.cellWidth / 2 ? realIndex : realIndex + 1
                        }
                        dropManager.droppedComicsForResortingAt("", destIndex)
                        drop.accept()
                    }
                }
            }
        }
    }

    Rectangle {
        id: infoContainer
        objectName: "infoContainer"
        SplitView.preferredWidth: 350
        SplitView.minimumWidth: 350
        SplitView.maximumWidth: 960
        visible: showInfo
        color: infoBackgroundColor
        // The view sets the width it stored; the split view lays out by the
        // preferred width, which a drag of the handle changes too.
        onWidthChanged: {
            if (width >= SplitView.minimumWidth && width <= SplitView.maximumWidth)
                SplitView.preferredWidth = width
        }

        Flickable {
            id: infoFlickable
            objectName: "infoFlickable"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: panelLoader.height
            boundsBehavior: Flickable.StopAtBounds

            Loader {
                id: panelLoader
                objectName: "infoPanelLoader"
                width: infoFlickable.width
                sourceComponent: {
                    if (currentIndexHelper.focusedFolderRow >= 0)
                        return focusedFolderPanel
                    if (currentIndexHelper.selectedComicCount > 1)
                        return selectionPanel
                    if (currentIndexHelper.hasComicSelection)
                        return comicPanel
                    const location = currentIndexHelper.currentLocationInfo
                    if (location.kind === "folder")
                        return locationFolderPanel
                    if (location.kind === "library")
                        return libraryPanel
                    if (location.name !== undefined && location.name !== "")
                        return listPanel
                    return emptyPanel
                }
            }

            ScrollBar.vertical: ScrollBar {
                visible: infoFlickable.contentHeight > infoFlickable.height
                contentItem: Item {
                    implicitWidth: 12
                    implicitHeight: 26
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 6
                        anchors.leftMargin: 5
                        anchors.rightMargin: 4
                        anchors.bottomMargin: 6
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

        Component {
            id: focusedFolderPanel
            FolderInfoView { objectName: "folderInfoView"; folderInfo: currentIndexHelper.focusedFolderInfo }
        }
        Component {
            id: selectionPanel
            SelectedComicsInfoView {
                objectName: "selectedComicsInfoView"
                selectionInfo: currentIndexHelper.selectedComicsInfo
            }
        }
        Component {
            id: comicPanel
            ComicInfoView { objectName: "comicInfoView" }
        }
        Component {
            id: locationFolderPanel
            FolderInfoView { objectName: "folderInfoView"; folderInfo: currentIndexHelper.currentLocationInfo }
        }
        Component {
            id: libraryPanel
            LibraryInfoView { objectName: "libraryInfoView"; libraryInfo: currentIndexHelper.currentLocationInfo }
        }
        Component {
            id: listPanel
            ListInfoView { objectName: "listInfoView"; listInfo: currentIndexHelper.currentLocationInfo }
        }
        Component {
            id: emptyPanel
            EmptyInfoView { objectName: "emptyInfoView" }
        }
    }
}
