import QtQuick
import Halvex

// A tab of the practice screen whose content is not built yet: its title and a note naming the issue
// that builds it.
Item {
    id: root
    property string title: ""
    property int issue: 0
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
            objectName: "officeTabPlaceholderNote"
            text: root.issue > 0 ? "Diese Ansicht ist noch in Arbeit (Issue #" + root.issue + ")."
                                 : "Diese Ansicht ist noch in Arbeit."
            color: note.foreground
        }
    }
}
