import QtQuick
import Halvex

// The built-in terms of use.
InfoScreenFrame {
    id: screen
    objectName: "termsScreen"
    title: "Nutzungsbedingungen"
    Flickable {
        anchors.fill: parent
        contentHeight: sections.implicitHeight
        clip: true
        TermsSections { id: sections; width: parent.width }
    }
}
