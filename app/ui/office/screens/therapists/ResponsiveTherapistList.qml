import QtQuick
import Halvex

// The shown therapists as cards: compact ones in a grid of width ÷ 260 columns (2 to 6, cells 0.8 as
// wide as high) in portrait, the grid cards otherwise. The cards are keyed by therapist id, so a card
// stays while the list around it changes; each reads its values again with every revision.
Item {
    id: root
    objectName: "responsiveTherapistList"
    property TherapistsViewModel viewModel: null
    property bool portrait: false
    // The screen's count of state changes.
    property int revision: 0
    property var ids: []

    readonly property int compactColumns: columnsFor(width)
    readonly property real compactCellWidth: Math.max(0, (width - 8 * (compactColumns - 1)) / compactColumns)
    readonly property alias cardModel: idModel

    function columnsFor(available) { return Math.min(6, Math.max(2, Math.floor(available / 260))) }
    function cardOf(id) { return revision >= 0 && viewModel ? viewModel.card(id) : ({}) }
    function open(id) { if (viewModel) viewModel.openTherapist(id) }

    implicitHeight: portrait ? compact.height : cards.implicitHeight

    ListModel { id: idModel }
    onIdsChanged: syncIds()
    Component.onCompleted: syncIds()
    function syncIds() {
        const wanted = ids || []
        for (let i = idModel.count - 1; i >= 0; --i)
            if (wanted.indexOf(idModel.get(i).therapistId) < 0) idModel.remove(i)
        for (let i = 0; i < wanted.length; ++i) {
            let at = -1
            for (let k = i; k < idModel.count; ++k) if (idModel.get(k).therapistId === wanted[i]) { at = k; break }
            if (at < 0) idModel.insert(i, { therapistId: wanted[i] })
            else if (at !== i) idModel.move(at, i, 1)
        }
    }

    Grid {
        id: compact
        objectName: "therapistCompactGrid"
        visible: root.portrait
        width: root.width
        columns: root.compactColumns
        spacing: 8
        Repeater {
            model: root.portrait ? idModel : null
            TherapistCardCompact {
                required property var therapistId
                width: root.compactCellWidth
                height: width / 0.8
                card: root.cardOf(therapistId)
                tapAction: () => root.open(therapistId)
            }
        }
    }
    ResponsiveCardGrid {
        id: cards
        objectName: "therapistCardGrid"
        visible: !root.portrait
        width: root.width
        model: root.portrait ? null : idModel
        delegate: TherapistCardGrid {
            required property var therapistId
            width: cards.cardWidth
            height: cards.cardHeight
            card: root.cardOf(therapistId)
            tapAction: () => root.open(therapistId)
        }
    }
}
