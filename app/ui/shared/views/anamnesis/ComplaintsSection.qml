import QtQuick
import Halvex

// "Beschwerden": one complaint editor per entry and the tile "Weitere Beschwerde erstellen". The owner
// keeps the entries and their description inputs; every action gets the entry's index first. Delete is
// offered only while there are two or more entries. Editors are made per position, so a change of an
// entry (a drawn point) keeps its editor and the gesture running.
Section {
    id: root
    objectName: "complaintsSection"

    // Entry maps {points, hasPoints, duration, painLevel, painCharacters, operated}.
    property var entries: []
    // TextControllers at the entries' positions; a shorter list leaves the rest without input.
    property var descriptions: []
    property bool formal: false
    property var pointAction: null
    property var clearAction: null
    property var durationAction: null
    property var painLevelAction: null
    property var painCharacterAction: null
    property var operatedAction: null
    property var deleteAction: null
    property var addAction: null

    function call(action, index, value) { if (typeof action === "function") action(index, value) }

    title: "Beschwerden"
    subtitle: formal ? "Markieren Sie die betroffene Stelle am Körper" : "Markiere die betroffene Stelle am Körper"
    icon: 0xE548
    color: "white"
    padding: 16

    Column {
        width: parent.width
        spacing: 16
        Repeater {
            model: root.entries.length
            ComplaintEntryWidget {
                required property int index
                objectName: "complaintEditor_" + index
                width: parent.width
                number: index
                count: root.entries.length
                entry: root.entries[index] || ({})
                descriptionController: index < root.descriptions.length ? root.descriptions[index] : null
                pointAction: p => root.call(root.pointAction, index, p)
                resetAction: () => root.call(root.clearAction, index)
                durationAction: d => root.call(root.durationAction, index, d === "" ? null : d)
                painLevelAction: v => root.call(root.painLevelAction, index, v)
                painCharacterAction: c => root.call(root.painCharacterAction, index, c)
                operatedAction: v => root.call(root.operatedAction, index, v)
                deleteAction: root.entries.length >= 2 && typeof root.deleteAction === "function"
                              ? () => root.deleteAction(index) : null
            }
        }
        Rectangle {
            objectName: "complaintAdd"
            width: parent.width
            height: 56
            radius: 16
            color: addMouse.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.06) : "transparent"
            border.width: 1.5
            border.color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.5)
            Row {
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    codePoint: Icons.Plus
                    size: 22
                    color: ThemeHelpers.primaryColor
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextBodyLarge {
                    text: "Weitere Beschwerde erstellen"
                    fontWeight: 600
                    color: ThemeHelpers.primaryColor
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                id: addMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (typeof root.addAction === "function") root.addAction()
            }
        }
    }
}
