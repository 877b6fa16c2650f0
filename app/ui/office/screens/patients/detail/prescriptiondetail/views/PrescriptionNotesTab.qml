import QtQuick
import Halvex

// "Notizen": one card per active appointment with a note, earliest first.
Item {
    id: root
    objectName: "prescriptionNotesTab"
    // Each {title, note}.
    property var notes: []

    Column {
        objectName: "notesEmpty"
        visible: root.notes.length === 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 12
        Icon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xF1FC; size: 40; color: ThemeHelpers.onPrimary }
        TextBodyLarge {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: "Keine Notizen in den Terminen dieses Rezepts."
        }
    }
    Flickable {
        visible: root.notes.length > 0
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32 + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Repeater {
                model: root.notes
                delegate: Section {
                    required property var modelData
                    objectName: "noteCard"
                    width: column.width
                    title: modelData.title
                    icon: 0xF1FC
                    color: ThemeHelpers.primaryColor
                    padding: 16
                    TextBodyLarge {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: modelData.note
                    }
                }
            }
        }
    }
}
