import QtQuick
import Halvex

// Carries out a view model's focus request on an input: at once, 80 ms later or after the next frame.
QtObject {
    id: root
    property FocusRequest request: null
    // An item with focusInput() or forceActiveFocus().
    property var target: null

    function focusNow() {
        if (!target) return
        if (typeof target.focusInput === "function") target.focusInput()
        else target.forceActiveFocus()
    }
    property Timer delay: Timer { interval: 80; onTriggered: root.focusNow() }
    property Connections listener: Connections {
        target: root.request
        function onRequested(timing) {
            if (timing === FocusRequest.AfterDelay) root.delay.restart()
            else if (timing === FocusRequest.AfterFrame) Qt.callLater(root.focusNow)
            else root.focusNow()
        }
    }
}
