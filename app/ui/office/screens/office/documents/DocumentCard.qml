import QtQuick
import Halvex

// The card of one text patients sign: its title, whether the practice's own wording or the standard
// text is in force, the note on signing again and "Text bearbeiten" (only with the edit action).
Section {
    id: root
    property var card: ({ title: "", subtitle: "Standardtext" })
    // Null: the text is read-only here.
    property var editAction: null

    title: card.title
    subtitle: card.subtitle
    icon: 0xE8E8
    padding: 16
    Column {
        width: parent.width
        spacing: 16
        TextBodySmall {
            width: parent.width
            wrapMode: Text.WordWrap
            color: root.foreground
            text: "Wird beim Fragebogen angezeigt und unterschrieben. Eine Textänderung bedeutet: alle Patienten unterschreiben neu."
        }
        ButtonSecondary {
            objectName: "documentCardEdit"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.editAction !== null
            label: "Text bearbeiten"
            icon: Icons.Edit
            pressAction: () => { if (root.editAction) root.editAction() }
        }
    }
}
