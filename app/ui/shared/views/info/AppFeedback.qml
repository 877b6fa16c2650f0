import QtQuick
import Halvex

Section {
    id: root
    property var openHelpChat: null
    title: "App-Feedback"
    subtitle: "Hilf uns, besser zu werden"
    icon: 0xE87F
    AppFeedbackInline { width: parent.width; openHelpChat: root.openHelpChat }
}
