import QtQuick
import Halvex

// The lock overlay over a stand-in page, built once the fixture's lock state is set (ready).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool ready: false

    function openPrompt(key) {
        if (overlay.item) overlay.item.model.openPrompt(key)
    }

    Loader {
        id: overlay
        anchors.fill: parent
        active: page.ready
        sourceComponent: AppLockOverlay {
            Rectangle {
                anchors.fill: parent
                color: ThemeHelpers.primaryColor
                TextTitleLarge {
                    anchors.centerIn: parent
                    text: "Kalender"
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
}
