import QtQuick
import Halvex

// The root of the window: the application's own caption bar over the result of the start-up (the root
// view, the update screen or the boot error), and the toasts above everything. The root view is a
// placeholder until the router exists.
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
        // Every rebirth builds the whole view tree again.
        property int generation: startup.rebirth
        onGenerationChanged: { active = false; active = true }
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
        Item {
            objectName: "rootView"
            Text {
                anchors.centerIn: parent
                text: "halvex"
                font.pixelSize: 28
                color: root.teal
            }
        }
    }

    Component {
        id: updateScreen
        Item {
            objectName: "updateScreen"
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 16
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Neue Version erforderlich"
                    font.pixelSize: 22
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: startup.updateMessage.trim().length > 0
                          ? startup.updateMessage.trim()
                          : "Diese Version von halvex wird nicht mehr unterstützt. Bitte aktualisiere die App, um weiterzuarbeiten."
                }
            }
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

    // The caption bar: the window is frameless, so it is moved and closed here.
    Rectangle {
        id: captionBar
        objectName: "captionBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32
        color: startup.phase === "bootError" ? root.teal : "#F2F2F2"

        DragHandler {
            target: null
            onActiveChanged: if (active) root.Window.window.startSystemMove()
        }
        TapHandler {
            onDoubleTapped: captionBar.toggleMaximized()
        }

        function toggleMaximized() {
            const w = root.Window.window
            if (w.visibility === Window.Maximized) w.showNormal(); else w.showMaximized()
        }

        Text {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: "halvex"
            color: startup.phase === "bootError" ? "white" : "#333333"
        }
        Row {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            Repeater {
                model: [
                    { glyph: "\u2013", action: "minimize" },
                    { glyph: "\u25A1", action: "maximize" },
                    { glyph: "\u2715", action: "close" }
                ]
                delegate: Rectangle {
                    required property var modelData
                    height: captionBar.height
                    width: 46
                    color: hover.hovered ? (modelData.action === "close" ? "#C42B1C" : "#20000000") : "transparent"
                    HoverHandler { id: hover }
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData.glyph
                        color: startup.phase === "bootError" ? "white" : "#333333"
                    }
                    TapHandler { onTapped: parent.act() }
                    function act() {
                        const w = root.Window.window
                        if (modelData.action === "minimize") w.showMinimized()
                        else if (modelData.action === "maximize") captionBar.toggleMaximized()
                        else w.close()
                    }
                }
            }
        }
    }

    // Last, so the toasts lie above every view.
    ToastOverlay {
        objectName: "toastOverlay"
    }
}
