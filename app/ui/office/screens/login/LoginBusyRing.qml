import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The progress ring of the sign-in screens, in the primary colour.
ProgressRing {
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    color: ThemeHelpers.primaryColor
}
