import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The progress ring of the sign-in screens, in the primary colour.
BusyIndicator {
    objectName: "progressRing"
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    running: visible
    palette.dark: ThemeHelpers.primaryColor
}
