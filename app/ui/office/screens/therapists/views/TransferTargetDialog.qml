import QtQuick
import QtQuick.Layouts
import Halvex

// "Termine übergeben an…": the colleague who takes the appointments that found no free therapist of the
// same role. The first one starts selected; "Übergeben" closes with {id} of the selected one,
// "Abbrechen" or a dismissal without a result.
DialogAlertContent {
    id: root
    objectName: "transferTargetDialog"

    property string therapistName: ""
    // The appointments that need a target.
    property int count: 0
    // [{id, name, color}] in the order offered.
    property var therapists: []
    property var selectedId: therapists.length > 0 ? therapists[0].id : null

    readonly property string message: "Für " + count + " " + (count === 1 ? "Termin" : "Termine")
                                      + " gibt es keinen freien Therapeuten mit gleicher Rolle wie " + therapistName
                                      + ". Bitte wähle, wer die Termine übernimmt."

    title: "Termine übergeben an…"
    closeOnAction: false
    cancelLabel: "Abbrechen"
    cancelAction: function() { root.close() }
    confirmLabel: "Übergeben"
    confirmIcon: 0xE8D4
    confirmButton.pressAction: root.selectedId === null ? null : function() {
        DialogHost.closeDialogOf(root, { id: root.selectedId }, true)
    }

    content: ColumnLayout {
        spacing: 8
        TextBodyLarge {
            objectName: "transferTargetMessage"
            text: root.message
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }
        Repeater {
            model: root.therapists
            Rectangle {
                id: row
                objectName: "transferTarget" + modelData.id
                readonly property bool selected: root.selectedId === modelData.id
                Layout.fillWidth: true
                implicitHeight: Math.max(48, name.implicitHeight + 24)
                radius: 16
                color: selected ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.1) : "transparent"

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 12
                    Rectangle {
                        objectName: "transferTargetDot"
                        width: 14
                        height: 14
                        radius: 7
                        color: modelData.color
                    }
                    TextBodyLarge {
                        id: name
                        text: modelData.name
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Icon {
                        objectName: "transferTargetRadio"
                        codePoint: row.selected ? 0xE837 : 0xE836
                        size: 22
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selectedId = modelData.id
                }
            }
        }
    }
}
