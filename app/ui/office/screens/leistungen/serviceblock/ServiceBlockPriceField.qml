import QtQuick
import Halvex

// The price cell of a block position: its text starts as the price in euros (empty for 0) and is never
// rewritten from outside; every edit goes to changedAction as typed. Only digits, "," and "." can be
// typed. The message under it comes from the caller.
FieldText {
    id: root
    objectName: "serviceBlockPriceField"
    property int initialCents: 0
    // function(text).
    property var changedAction: null
    readonly property TextController ownText: TextController {}

    label: "Preis (€)"
    controller: ownText
    keyboardType: Qt.ImhFormattedNumbersOnly
    inputFormatters: [t => HeilpraktikerPriceInput.filter(t)]
    textColor: ThemeHelpers.onPrimary
    Component.onCompleted: ownText.text = HeilpraktikerPriceInput.format(initialCents)
    onEdited: text => { if (typeof changedAction === "function") changedAction(text) }
}
