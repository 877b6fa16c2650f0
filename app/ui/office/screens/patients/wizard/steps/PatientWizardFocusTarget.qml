import QtQuick
import Halvex

// Carries out a view model's focus request on one field: at once, 80 ms later or after the frame.
Item {
    id: root
    property FocusRequest request: null
    property var field: null
    function focusField() {
        if (field) field.focusInput()
    }
    Timer {
        id: delay
        interval: 80
        onTriggered: root.focusField()
    }
    Connections {
        target: root.request
        function onRequested(timing) {
            if (timing === FocusRequest.AfterDelay) delay.restart()
            else if (timing === FocusRequest.AfterFrame) Qt.callLater(root.focusField)
            else root.focusField()
        }
    }
}
