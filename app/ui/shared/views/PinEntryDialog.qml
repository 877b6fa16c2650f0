import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The one view in which a PIN is typed: hidden digits, submitted by themselves once the PIN
// length is reached. With a confirm title the PIN is asked twice. With a submit action the view
// stays open and the caller answers through errorText; without one the dialog closes with the PIN.
// It neither checks PINs against stored data nor counts attempts.
DialogAlertContent {
    id: root
    objectName: "pinEntryDialog"

    property string message: ""
    // The caller's error (a wrong PIN, a lock-out wait); shown before the dialog's own.
    property string errorText: ""
    property color buttonColor: ThemeHelpers.secondaryColor
    // function(pin); when given the dialog does not close by itself.
    property var submitAction: null
    property int pinLength: 6
    // A shorter, older PIN length and the action that checks a PIN of that length. Pass them only
    // for a person whose stored PIN is such a legacy PIN; the caller counts every attempt.
    property int legacyLength: 0
    property var legacySubmitAction: null
    property bool showCancel: true
    // function(pin) → error text or undefined/"".
    property var validator: null
    property string confirmTitle: ""
    property string confirmMessage: ""

    property string ownError: ""
    property string firstPin: ""
    property bool confirming: false
    readonly property string shownError: errorText !== "" ? errorText : ownError
    readonly property Item pinField: body.item ? body.item.field : null
    readonly property int typedCount: pinField ? pinField.text.length : 0

    contentOnly: true
    backgroundColor: ThemeHelpers.primaryColor
    actionColor: buttonColor
    displayedTitle: confirming ? confirmTitle : title

    property string _lastErrorText: ""
    onErrorTextChanged: {
        if (errorText !== "" && errorText !== _lastErrorText) {
            clearField()
            focusLater()
        }
        _lastErrorText = errorText
    }

    function clearField() { if (pinField) pinField.text = "" }
    function focusLater() { focusTimer.restart() }

    function submit() {
        const pin = pinField ? pinField.text.trim() : ""
        if (pin.length !== pinLength) return
        if (confirming) {
            if (pin === firstPin) {
                DialogHost.closeDialogOf(root, pin, true)
                finished(pin)
            } else {
                retry("Die PINs stimmen nicht überein.")
            }
            return
        }
        if (typeof validator === "function") {
            const reason = validator(pin)
            if (reason) {
                retry(String(reason))
                return
            }
        }
        if (confirmTitle === "") {
            if (typeof submitAction === "function") {
                submitAction(pin)
            } else {
                DialogHost.closeDialogOf(root, pin, true)
                finished(pin)
            }
            return
        }
        clearField()
        firstPin = pin
        ownError = ""
        confirming = true
        focusLater()
    }
    function retry(text) {
        clearField()
        ownError = text
        focusLater()
    }
    function cancel() {
        // cancelAction: the caller's; default: close the dialog.
        if (typeof cancelAction === "function") cancelAction()
        else DialogHost.closeDialogOf(root)
    }
    // The dialog closed with a PIN (also when embedded, where nothing closes).
    signal finished(string pin)

    readonly property bool legacyActive: legacyLength > 0 && legacyLength < pinLength && typeof legacySubmitAction === "function"

    // Submits and focus requests wait for the end of the frame and die with the view.
    Timer { id: submitTimer; interval: 0; onTriggered: root.submit() }
    Timer {
        id: legacyTimer
        interval: 0
        property string pin: ""
        onTriggered: root.legacySubmitAction(pin)
    }
    Timer { id: focusTimer; interval: 0; onTriggered: if (root.pinField) root.pinField.forceActiveFocus() }
    Component.onCompleted: focusLater()

    content: ColumnLayout {
        readonly property alias field: hiddenField
        spacing: 0

        TextBodyMedium {
            objectName: "pinMessage"
            text: root.confirming && root.confirmMessage !== "" ? root.confirmMessage : root.message
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        Item {
            objectName: "digitRow"
            Layout.fillWidth: true
            implicitHeight: 78

            TextField {
                id: hiddenField
                objectName: "pinInput"
                anchors.fill: parent
                color: "transparent"
                selectionColor: "transparent"
                selectedTextColor: "transparent"
                cursorDelegate: Item {}
                background: null
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                EnterKey.type: Qt.EnterKeyDone
                selectByMouse: false
                focus: true
                onTextChanged: {
                    const digits = text.replace(/[^0-9]/g, "").slice(0, root.pinLength)
                    if (digits !== text) text = digits
                    root.ownError = ""
                    const t = digits
                    if (root.legacyActive && t.length === root.legacyLength) {
                        legacyTimer.pin = t
                        legacyTimer.restart()
                    } else if (t.length === root.pinLength) {
                        submitTimer.restart()
                    }
                }
                onAccepted: root.submit()
            }
            Row {
                objectName: "digitBoxes"
                anchors.centerIn: parent
                Repeater {
                    model: root.pinLength
                    delegate: TextDisplayMedium {
                        required property int index
                        readonly property bool filled: index < root.typedCount
                        objectName: "digit_" + index
                        width: 44
                        horizontalAlignment: Text.AlignHCenter
                        text: filled ? "•" : "0"
                        color: filled ? ThemeHelpers.onPrimary : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.62)
                    }
                }
            }
            TapHandler { onTapped: hiddenField.forceActiveFocus() }
        }
        Item { implicitHeight: 8; visible: root.shownError !== "" }
        Rectangle {
            objectName: "pinError"
            visible: root.shownError !== ""
            Layout.fillWidth: true
            implicitHeight: errorLabel.implicitHeight + 20
            radius: 16
            color: ThemeHelpers.withAlpha(ThemeHelpers.error, 0.92)
            TextBodySmall {
                id: errorLabel
                objectName: "pinErrorText"
                anchors.centerIn: parent
                width: parent.width - 24
                text: root.shownError
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                fontWeight: 600
            }
        }
        Item { implicitHeight: 16 }
        ButtonOutlined {
            objectName: "pinCancel"
            visible: root.showCancel
            label: "Abbrechen"
            icon: Icons.Close
            accentColor: root.buttonColor
            alignEnd: true
            pressAction: root.cancel
            Layout.fillWidth: true
        }
    }
}
