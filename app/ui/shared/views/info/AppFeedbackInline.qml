import QtQuick
import Halvex

// The invitation to give feedback; the button opens the help chat in feedback mode (through
// openHelpChat(feedbackMode) when the screen gives one).
Item {
    id: root
    property var openHelpChat: null
    signal feedbackRequested()
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16
        TextBodyMedium {
            width: parent.width
            text: "Etwas funktioniert nicht oder könnte besser sein? Schreib es uns kurz auf — auf Wunsch mit Screenshot des aktuellen Screens."
            color: ThemeHelpers.onPrimary
        }
        ButtonOutlined {
            objectName: "feedbackButton"
            label: "Feedback geben"
            icon: 0xE87F
            pressAction: () => {
                root.feedbackRequested()
                if (typeof root.openHelpChat === "function") root.openHelpChat(true)
                else HelpChat.open(root, true)
            }
        }
    }
}
