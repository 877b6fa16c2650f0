import QtQuick
import Halvex

// The help button: a question mark that opens the help chat (chat mode) for the current screen.
// Colours left transparent fall back to the chat's and the theme's own.
TooltipDefault {
    id: root
    objectName: "helpButton"
    property color chatBackgroundColor: "transparent"
    property color chatForegroundColor: "transparent"
    property color tooltipColor: "transparent"

    message: "KI-Hilfe"
    backgroundColor: tooltipColor.a > 0 ? tooltipColor : ThemeHelpers.primaryColor

    function press() {
        HelpChat.open(root, false, chatBackgroundColor.a > 0 ? chatBackgroundColor : undefined,
                      chatForegroundColor.a > 0 ? chatForegroundColor : undefined)
    }

    ButtonIcon {
        objectName: "helpIcon"
        icon: 0xE887
        color: ThemeHelpers.onPrimary
        pressAction: () => root.press()
    }
}
