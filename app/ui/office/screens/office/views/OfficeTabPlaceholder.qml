import QtQuick
import Halvex

// A tab of the practice screen whose content is not built yet: its title and a note.
Item {
    id: root
    property string title: ""
    implicitHeight: note.height + 32

    Section {
        id: note
        objectName: "officeTabPlaceholder"
        x: 16
        y: 16
        width: parent.width - 32
        title: root.title
        icon: Icons.Info
        padding: 16
        TextBodyLarge {
            width: parent.width
            text: "Diese Ansicht ist noch in Arbeit."
            color: note.foreground
        }
    }
}
