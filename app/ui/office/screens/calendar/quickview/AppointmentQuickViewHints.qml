import QtQuick
import Halvex

// The hints of the quick view's appointment in a card with the badge's count and colour: on the
// primary container when the badge is red, else in the panel's dark style. Under the held-mail hint
// "Zur Freigabe" closes the quick view and opens the held mail.
Section {
    id: root
    objectName: "quickViewHints"
    // The quick view's content ({hints, badgeCount, badgeColor, badgeIsError}).
    property var quickView: ({})
    property var heldMailAction: null
    readonly property var hints: quickView && quickView.hints ? quickView.hints : []

    visible: hints.length > 0
    height: visible ? implicitHeight : 0
    title: "Hinweise"
    icon: 0xE88E
    counter: quickView && quickView.badgeCount ? quickView.badgeCount : 0
    counterColor: quickView && quickView.badgeColor ? quickView.badgeColor : ThemeHelpers.error
    color: quickView && quickView.badgeIsError ? ThemeHelpers.primaryContainer : "transparent"
    cornerSize: 2
    padding: 12

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.hints
            delegate: Column {
                id: hint
                required property var modelData
                width: parent.width
                spacing: 4
                Row {
                    spacing: 8
                    width: parent.width
                    Rectangle {
                        objectName: "quickViewHintCircle"
                        width: 22
                        height: 22
                        radius: 11
                        color: hint.modelData.color
                        Icon {
                            anchors.centerIn: parent
                            codePoint: hint.modelData.icon
                            size: 14
                            color: "white"
                        }
                    }
                    TextBodyMedium {
                        objectName: "quickViewHintText"
                        width: parent.width - 30
                        anchors.verticalCenter: parent.verticalCenter
                        text: hint.modelData.text
                        color: root.foreground
                    }
                }
                ButtonPrimary {
                    objectName: "quickViewHeldMailButton"
                    visible: hint.modelData.heldMail
                    x: 30
                    label: "Zur Freigabe"
                    icon: 0xEA0A
                    compact: true
                    pressAction: function() { if (typeof root.heldMailAction === "function") root.heldMailAction() }
                }
            }
        }
    }
}
