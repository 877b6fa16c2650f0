import QtQuick
import Halvex

// The root of the window: the application's own caption bar over the result of the start-up (the root
// view, the update application or the boot error), and the toasts above everything. The caption bar
// stays usable above every overlay of the root view.
Item {
    id: root
    objectName: "appRoot"

    readonly property color teal: "#06675F"

    Rectangle {
        anchors.fill: parent
        color: startup.phase === "bootError" ? root.teal : "#FFFFFF"
    }

    Loader {
        id: content
        objectName: "content"
        anchors.fill: parent
        anchors.topMargin: captionBar.height
        focus: true
        sourceComponent: {
            switch (startup.phase) {
            case "root": return rootView
            case "update": return updateScreen
            case "bootError": return bootError
            default: return splash
            }
        }
        onStatusChanged: {
            if (status === Loader.Error)
                startup.reportViewFailure("QQmlComponentError", "qml", "")
        }
    }

    Loader {
        anchors.fill: content
        active: content.status === Loader.Error
        sourceComponent: buildErrorView
    }

    Component {
        id: splash
        Item { objectName: "splash" }
    }

    Component {
        id: rootView
        AppRebirth {
            objectName: "rootView"
            child: Component { MovariApp {} }
        }
    }

    // The update application: its only page is the update screen.
    Component {
        id: updateScreen
        ForceUpdateScreen {
            objectName: "updateScreen"
            message: startup.updateMessage
            downloadsUrl: startup.downloadsUrl
        }
    }

    Component {
        id: bootError
        Item {
            objectName: "bootError"
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 16
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "\u26A0"
                    font.pixelSize: 56
                    color: "white"
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "halvex konnte nicht starten"
                    font.pixelSize: 22
                    color: "white"
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: "white"
                    text: "Bitte starte den Computer neu und öffne halvex danach erneut. Hilft das nicht, installiere die aktuelle Version von der Download-Seite und wende dich an den Support."
                }
                Text {
                    objectName: "bootErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "#D0FFFFFF"
                    text: startup.errorText
                }
            }
        }
    }

    Component {
        id: buildErrorView
        Rectangle {
            color: "#FFFFFF"
            Column {
                anchors.centerIn: parent
                spacing: 12
                Text { text: "Diese Ansicht konnte nicht geladen werden"; font.pixelSize: 18 }
                Text { text: "Der Fehler wurde automatisch gemeldet." }
                Rectangle {
                    width: reload.implicitWidth + 32
                    height: 36
                    radius: 18
                    color: root.teal
                    Text { id: reload; anchors.centerIn: parent; text: "Anwendung neu laden"; color: "white" }
                    MouseArea { anchors.fill: parent; onReleased: startup.requestRebirth() }
                }
            }
        }
    }

    // The cover of a running logout, over the whole root view (the toasts stay above it).
    Loader {
        objectName: "logoutOverlayLoader"
        anchors.fill: content
        active: LogoutOverlay.shown
        sourceComponent: LogoutOverlayView {}
    }

    // The host of the dialogs, above the pages and below the caption strip and the toasts.
    DialogLayer {
        anchors.fill: parent
        anchors.topMargin: captionBar.height
    }

    // The caption strip: the window is frameless, so it is moved, maximised and closed here.
    Rectangle {
        id: captionBar
        objectName: "captionBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32
        color: startup.phase === "bootError" ? root.teal : "#F2F2F2"
        WindowCaptionBar {
            anchors { top: parent.top; right: parent.right }
            dragAreaWidth: Math.max(0, captionBar.width - 138)
        }
    }

    // Last, so the toasts lie above every view.
    ToastOverlay {
        objectName: "toastOverlay"
    }
}
