import QtQuick
import Halvex

// The heading of one draft's block ("Physiotherapie-Rezept"); empty while there is only one draft.
TextTitleSmall {
    property string heading: ""
    visible: heading !== ""
    width: parent ? parent.width : implicitWidth
    text: heading
    color: ThemeHelpers.primaryColor
}
