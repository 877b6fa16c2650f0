import QtQuick
import Halvex

// One amount of the practice settings: the stored amount's text (the title while there is none); a tap
// opens the input, Enter or the confirm button hands the typed text to submitAction. The text follows
// the stored amount only when that changes, and comes back when submitAction refuses the entry.
Item {
    id: root
    property string title: ""
    property int icon: 0
    // The stored amount as the field shows it ("12,50 €", "15", or empty).
    property string valueText: ""
    // function(text) → bool: false when the entry was refused.
    property var submitAction: null
    readonly property alias controller: amountText
    readonly property alias field: line

    width: 280
    height: 48

    TextController { id: amountText }
    Component.onCompleted: amountText.text = valueText
    onValueTextChanged: amountText.text = valueText

    EditableTextField {
        id: line
        objectName: "settingsAmountField"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        icon: root.icon
        hint: root.title
        controller: amountText
        // The opened input takes the keyboard: a tap and typing enter the amount.
        autofocus: true
        submitAction: entered => {
            const accepted = typeof root.submitAction === "function" ? root.submitAction(entered) : false
            if (!accepted) amountText.text = root.valueText
        }
    }
    TextBodyMedium {
        objectName: "amountTitle"
        visible: !line.editing && amountText.text === ""
        x: 24 + 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, 0.6)
    }
}
