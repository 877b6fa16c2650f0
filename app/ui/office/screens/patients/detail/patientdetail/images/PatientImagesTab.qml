import QtQuick
import QtQuick.Controls.Basic
import Halvex

// "Bilder / Videos / Dokumente" of the patient page: the search field with its filter button, the
// filter row ("Filtern:" with the type chips, "Ansicht:" with the list/tiles pill), then the tiles or
// the list of the media that pass the filter. Opening and managing go by the index in the full list.
Item {
    id: root
    objectName: "patientImagesTab"
    property PatientDetailPage model: null
    readonly property var media: model ? model.media : ({})
    readonly property bool hasPatient: !!media.hasPatient
    property real screenWidth: Window.width > 0 ? Window.width : width

    // The tab's own state, fresh each time the tab is built.
    readonly property TextController search: TextController {}
    property bool showFilters: false
    property bool listView: false
    property var selectedTypes: []

    readonly property string query: search.text
    // Follows every change of the media, the chips and the search text.
    readonly property var rows: model && media ? model.mediaRows(selectedTypes, query) : []
    readonly property bool filtering: query.trim() !== "" || selectedTypes.length > 0
    readonly property bool headerShown: filtering || (media.count || 0) > 0
    readonly property bool centred: !!media.loading || rows.length === 0

    function toggleType(key) {
        const next = selectedTypes.slice()
        const at = next.indexOf(key)
        if (at >= 0) next.splice(at, 1)
        else next.push(key)
        selectedTypes = next
    }
    // The index in the full list of every medium opened (documents included).
    signal opened(int fullIndex)
    function open(row) {
        if (!row || !model) return
        opened(row.index)
        model.openMedia(row.index)
    }
    function manage(row) {
        if (row && model && hasPatient) model.manageMedia(row.index)
    }

    readonly property var typeChips: [
        { key: "image", label: "Bilder" },
        { key: "video", label: "Videos" },
        { key: "document", label: "Dokumente" }
    ]

    Column {
        id: header
        objectName: "mediaHeader"
        visible: root.headerShown
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        FieldOutlinedSearch {
            objectName: "mediaSearch"
            width: parent.width
            controller: root.search
            showFilterButton: true
            filterAction: () => root.showFilters = !root.showFilters
        }
        Flow {
            objectName: "mediaFilterRow"
            visible: root.showFilters
            width: parent.width
            spacing: 8
            TextTitleMedium {
                text: "Filtern:"
                color: ThemeHelpers.onPrimary
                height: 32
                verticalAlignment: Text.AlignVCenter
            }
            Repeater {
                model: root.typeChips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool chosen: root.selectedTypes.indexOf(modelData.key) >= 0
                    objectName: "mediaChip_" + modelData.key
                    implicitWidth: chipRow.implicitWidth + 24
                    implicitHeight: 32
                    radius: 24
                    color: chosen ? ThemeHelpers.primaryColor : "transparent"
                    border.width: 1
                    border.color: ThemeHelpers.primaryColor
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon {
                            visible: chip.chosen
                            codePoint: FormIcons.Check
                            size: 18
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleSmall {
                            text: chip.modelData.label
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.toggleType(chip.modelData.key)
                    }
                }
            }
            Item { width: 16; height: 32 }
            TextTitleMedium {
                text: "Ansicht:"
                color: ThemeHelpers.onPrimary
                height: 32
                verticalAlignment: Text.AlignVCenter
            }
            TooltipDefault {
                message: root.listView ? "Zur Kachelansicht wechseln" : "Zur Listenansicht wechseln"
                Rectangle {
                    objectName: "mediaViewToggle"
                    implicitWidth: toggleRow.implicitWidth + 24
                    implicitHeight: 32
                    radius: 24
                    color: ThemeHelpers.primaryColor
                    Row {
                        id: toggleRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            codePoint: root.listView ? 0xE896 : 0xE9B0
                            size: 18
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleSmall {
                            text: root.listView ? "Liste" : "Kacheln"
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.listView = !root.listView
                    }
                }
            }
        }
    }

    // Loading, or nothing passes the filter: a centred area below the header that does not scroll.
    Item {
        objectName: "mediaCentred"
        visible: root.centred
        y: root.headerShown ? header.y + header.height : 0
        width: root.width
        height: root.height - y
        ProgressRing {
            objectName: "mediaLoading"
            visible: !!root.media.loading
            anchors.centerIn: parent
        }
        TextEmptyList {
            objectName: "mediaEmpty"
            visible: !root.media.loading
            anchors.centerIn: parent
            width: parent.width - 32
            message: "Keine Medien gefunden."
            icon: 0xE3F4
            color: ThemeHelpers.onPrimary
        }
    }

    Flickable {
        objectName: "mediaScroll"
        visible: !root.centred
        y: header.y + header.height + 16
        width: root.width
        height: root.height - y
        contentWidth: width
        contentHeight: (root.listView ? list.height : tiles.height) + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        PatientImagesSection {
            id: tiles
            objectName: "mediaTiles"
            visible: !root.listView
            x: 16
            width: parent.width - 32
            hasPatient: root.hasPatient
            loading: false
            uploading: !!root.media.uploading
            items: root.listView ? [] : root.rows
            tapAction: index => root.open(root.rows[index])
            manageAction: root.hasPatient ? (index => root.manage(root.rows[index])) : null
        }

        Column {
            id: list
            objectName: "mediaList"
            visible: root.listView
            x: 16
            width: parent.width - 32
            TableHeader {
                width: parent.width
                screenWidth: root.screenWidth
                columns: [
                    { title: "Art", weight: 1, width: 60 },
                    { title: "Titel", weight: 3 },
                    { title: "Hinzugefügt", weight: 1, minScreenWidth: 700 }
                ]
            }
            Repeater {
                model: root.listView ? root.rows : []
                delegate: Column {
                    id: rowItem
                    required property var modelData
                    required property int index
                    width: list.width
                    Component {
                        id: kindCell
                        Item {
                            implicitHeight: 24
                            height: 24
                            VamorIcon {
                                objectName: "mediaKindIcon"
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: rowItem.modelData.isVideo ? 0xE04B
                                           : rowItem.modelData.type === "document" ? 0xE873 : 0xE3F4
                                size: 20
                                color: ThemeHelpers.onPrimary
                            }
                        }
                    }
                    TableBodyRow {
                        objectName: "mediaRow"
                        width: parent.width
                        screenWidth: root.screenWidth
                        textColor: ThemeHelpers.onPrimary
                        cells: [
                            { weight: 1, width: 60, child: kindCell },
                            { weight: 3, text: rowItem.modelData.listTitle, maxLines: 1 },
                            { weight: 1, minScreenWidth: 700, text: rowItem.modelData.date, maxLines: 1 }
                        ]
                        tapAction: function() { root.open(rowItem.modelData) }
                    }
                    TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
                }
            }
        }
    }
}
