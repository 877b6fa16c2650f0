import QtQuick
import Halvex

// The treatments of one therapy the therapist offers, initial consultations left out: a header with the
// title and one row per treatment with its check box, active only in assignment edit mode for a person
// who may manage the therapist. Without treatments the empty text and the way to the services screen.
Column {
    id: root
    property string title: ""
    property string emptyText: ""
    // [{id, name, offered}]
    property var rows: []
    property bool active: false
    // function(treatment id, selected)
    property var toggleAction: null

    spacing: 0
    Item { width: 1; height: 16 }
    Section {
        width: parent.width
        padding: 0
        bottomPadding: 8
        Column {
            width: parent.width
            TableHeader {
                columns: [{ title: root.title, weight: 1 }]
                blurredBackground: false
            }
            Column {
                objectName: "emptyTreatments"
                visible: root.rows.length === 0
                width: parent.width
                topPadding: 16
                spacing: 12
                TextEmptyList {
                    width: parent.width
                    message: root.emptyText
                    color: ThemeHelpers.onPrimary
                }
                ButtonSecondary {
                    objectName: "toServices"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Zu den Leistungen"
                    icon: 0xF2C2
                    pressAction: () => Navigation.navigate(root, "LeistungenRoute")
                }
            }
            Repeater {
                model: root.rows
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent.width
                    TableRowDivider { visible: parent.index > 0 }
                    OfferCheckRow {
                        objectName: "treatmentRow_" + parent.modelData.id
                        name: parent.modelData.name
                        checked: !!parent.modelData.offered
                        active: root.active
                        toggleAction: on => root.toggleAction(parent.modelData.id, on)
                    }
                }
            }
        }
    }
}
