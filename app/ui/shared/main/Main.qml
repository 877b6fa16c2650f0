import QtQuick
import Halvex

// The root of the window: the application's own caption bar over the result of the start-up (the root
// view, the update application or the boot error), and the toasts above everything. The caption bar
// stays usable above every overlay of the root view.
Item {
    id: root
    objectName: "appRoot"

    readonly property color teal: "#06675F"
    // The start-up has a result on screen: the host shows the window only from then on.
    readonly property bool ready: startup.phase !== "starting" && startup.phase !== "" && content.status !== Loader.Loading

    Rectangle {
        anchors.fill: parent
        color: startup.phase === "bootError" ? root.teal : "#FFFFFF"
    }

    Loader {
        id: content
        objectName: "content"
        anchors.fill: parent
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
        source: "../views/error/BuildErrorView.qml"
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

    // The screens below are not on the start's first frame: they load by address when shown, so that
    // their types stay off the root component's loading.

    // The update application: its only page is the update screen.
    Component {
        id: updateScreen
        Loader {
            objectName: "updateScreen"
            source: "../views/ForceUpdateScreen.qml"
            onLoaded: {
                item.message = Qt.binding(() => startup.updateMessage)
                item.downloadsUrl = Qt.binding(() => startup.downloadsUrl)
            }
        }
    }

    // The start-up error: the window's one page, independent of the router, the theme and the services.
    Component {
        id: bootError
        Loader {
            objectName: "bootError"
            source: "../views/error/BootErrorApp.qml"
            onLoaded: item.errorText = Qt.binding(() => startup.errorText)
        }
    }

    // The cover of a running logout, over the whole root view (the toasts stay above it).
    Loader {
        objectName: "logoutOverlayLoader"
        anchors.fill: content
        active: LogoutOverlay.shown
        source: "../views/sync/LogoutOverlayView.qml"
    }

    // The host of the dialogs, above the pages and below the caption bar and the toasts.
    DialogLayer {
        anchors.fill: parent
    }

    // The caption row's whole free width moves the window; a press on a control of the pages there
    // stays the control's.
    CaptionRow {
        objectName: "captionRow"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 32
    }

    // The caption bar over the top-right corner: the window is frameless, so it is moved, maximised
    // and closed here. It lies in the window's content item above the popup layer, so no menu,
    // tooltip or dialog covers it; only where it lies does it take the pointer.
    WindowCaptionBar {
        id: captionBar
        objectName: "captionBar"
        parent: root.Window.window ? root.Window.window.contentItem : root
        z: 2000000
        anchors { top: parent.top; right: parent.right }
    }

    // The edges and corners resize the frameless window, above everything else.
    WindowResizeGrips {
        parent: root.Window.window ? root.Window.window.contentItem : root
        z: 2000001
    }

    // Last, so the toasts lie above every view.
    ToastOverlay {
        objectName: "toastOverlay"
    }
}
