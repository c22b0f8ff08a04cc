// The grid's panel of several selected comics: their covers and totals.
import QtQuick

Rectangle {
    id: panel
    property var selectionInfo: ({})
    readonly property var info: selectionInfo ?? ({})
    readonly property var covers: info.covers ?? []
    readonly property int seriesCount: Number(info.seriesCount ?? 0)
    readonly property int pageCount: Number(info.pageCount ?? 0)
    readonly property int unknownPageCount: Number(info.unknownPageCount ?? 0)
    readonly property int missingCount: Number(info.missingCount ?? 0)

    function pagesText() {
        if (pageCount === 0)
            return qsTr("Unknown")
        if (unknownPageCount > 0)
            return qsTr("%1 (%2 unknown)").arg(pageCount).arg(unknownPageCount)
        return "" + pageCount
    }

    color: "transparent"
    height: content.height + 60

    Column {
        id: content
        x: 30
        y: 30
        width: panel.width - 60
        spacing: 12

        FolderCover {
            objectName: "selectionCover"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(220, content.width)
            height: width * coverHeight / coverWidth
            coverSource: panel.covers.length > 0 ? panel.covers[0] : ""
            stackedCoverSources: panel.covers
            grayscaleCovers: panel.info.coversGrayscale ?? []
        }
        InfoPanelHeading {
            objectName: "selectionHeading"
            width: parent.width
            topPadding: 6
            text: qsTr("%1 comics selected").arg(panel.info.count ?? 0)
        }
        Grid {
            objectName: "selectionFacts"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 6
            columns: 2
            columnSpacing: 18
            rowSpacing: 9

            InfoPanelText { text: qsTr("Series"); color: infoMetadataTextColor; visible: panel.seriesCount > 0 }
            InfoPanelText {
                objectName: "selectionSeries"
                visible: panel.seriesCount > 0
                text: panel.seriesCount === 1 ? (panel.info.seriesName ?? "") : qsTr("%1 series").arg(panel.seriesCount)
            }
            InfoPanelText { text: qsTr("Read"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "selectionRead"; text: "" + (panel.info.readCount ?? 0) }
            InfoPanelText { text: qsTr("In progress"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "selectionInProgress"; text: "" + (panel.info.inProgressCount ?? 0) }
            InfoPanelText { text: qsTr("Unread"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "selectionUnread"; text: "" + (panel.info.unreadCount ?? 0) }
            InfoPanelText { text: qsTr("Total pages"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "selectionPages"; text: panel.pagesText() }
            InfoPanelText { text: qsTr("Total size"); color: infoMetadataTextColor }
            InfoPanelText { objectName: "selectionSize"; text: "" + (panel.info.size ?? "") }
            InfoPanelText { text: qsTr("Missing"); color: infoMetadataTextColor; visible: panel.missingCount > 0 }
            InfoPanelText { objectName: "selectionMissing"; visible: panel.missingCount > 0; text: "" + panel.missingCount }
        }
    }
}
