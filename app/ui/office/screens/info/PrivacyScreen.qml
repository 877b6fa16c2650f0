import QtQuick
import Halvex

// The built-in privacy policy.
InfoScreenFrame {
    id: screen
    objectName: "privacyScreen"
    title: "Datenschutzerklärung"
    Flickable {
        anchors.fill: parent
        contentHeight: sections.implicitHeight
        clip: true
        PrivacyPolicySections { id: sections; width: parent.width }
    }
}
