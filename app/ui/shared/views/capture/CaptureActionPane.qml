import QtQuick
import Halvex

// A capture pane that only starts an operation of its opener (reading the health card, picking a file):
// an icon, a text and a button. One run at a time: while the operation runs (until the answer it returns
// completes) the button shows busyLabel and is disabled.
Item {
    id: root
    property int icon: 0
    property string text: ""
    property string buttonLabel: ""
    property string busyLabel: ""
    property var action: null
    // The opener's own flag for an operation it runs.
    property bool externalBusy: false
    property color foreground: ThemeHelpers.onPrimaryContainer
    property bool busy: false
    readonly property bool running: busy || externalBusy
    property bool _alive: true
    Component.onDestruction: _alive = false

    function press() {
        if (running || typeof action !== "function") return
        busy = true
        let answer
        try {
            answer = action()
        } catch (e) {
            busy = false
            throw e
        }
        if (answer && typeof answer.then === "function") {
            answer.then(() => { if (root._alive) root.busy = false })
        } else {
            busy = false
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        spacing: 16
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.icon
            size: 56
            color: root.foreground
        }
        TextBodyMedium {
            objectName: "capturePaneText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.foreground
            text: root.text
        }
        ButtonSecondary {
            objectName: "capturePaneButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: root.running ? root.busyLabel : root.buttonLabel
            icon: root.icon
            pressAction: root.running ? null : () => root.press()
        }
    }
}
