import QtQuick
import Halvex

// A hint under a wizard step's fields: an info icon and a line of text.
Row {
    id: root
    property string text: ""
    width: parent ? parent.width : implicitWidth
    spacing: 8
    VamorIcon {
        codePoint: Icons.Info
        size: 18
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
    }
    TextBodySmall {
        objectName: "onboardingInfoText"
        width: root.width - 26
        wrapMode: Text.WordWrap
        text: root.text
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
    }
}
