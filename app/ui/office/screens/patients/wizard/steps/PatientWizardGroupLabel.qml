import QtQuick
import Halvex

// The heading of a group of wizard fields: small text in the primary colour, left-aligned.
TextBodySmall {
    property string label: ""
    width: parent ? parent.width : implicitWidth
    text: label
    color: ThemeHelpers.primaryColor
    horizontalAlignment: Text.AlignLeft
}
