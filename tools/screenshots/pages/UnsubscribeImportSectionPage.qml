import QtQuick
import Halvex

// The unsubscribe section on the messages background, as the settings tab shows it.
Rectangle {
    color: ThemeHelpers.secondaryColor
    Flickable {
        anchors.fill: parent
        contentHeight: section.height + 32
        UnsubscribeImportSection {
            id: section
            objectName: "shotScreen"
            x: 16
            y: 16
            width: parent.width - 32
            model: null
        }
    }
    DialogLayer {}
}
