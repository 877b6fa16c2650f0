import QtQuick
import Halvex

// Once per version: after the first frame the release notes since the version this device last saw,
// shown when no load runs any more. One-time hints are held back while the dialog is open.
Item {
    id: root
    objectName: "whatsNewListener"
    property WhatsNewModel model: WhatsNewModel {}
    // The one-time hint gate ({block(), release()}), when there is one.
    property var hintGate: null
    property var pending: null
    property bool alive: true

    function release() {
        if (hintGate && typeof hintGate.release === "function") hintGate.release()
    }

    function run() {
        const update = model.consumePendingChanges()
        if (!update || !alive) return
        present(update)
    }

    // Holds the hints back and shows the dialog of `update` once no load runs.
    function present(update) {
        pending = update
        if (hintGate && typeof hintGate.block === "function") hintGate.block()
        waitForSync.interval = 0
        waitForSync.start()
    }

    function show() {
        const shown = model.showDialog("DialogAlert", {
            title: "Was ist neu in Version " + pending.version,
            content: contentComponent,
            maximumWidth: 940,
            confirmLabel: "Alles klar",
            confirmIcon: 0xE668,
            cancelLabel: ""
        })
        if (!shown) release()
    }

    Connections {
        target: root.model
        function onDialogClosed() { root.release() }
    }

    Timer {
        id: waitForSync
        interval: 0
        onTriggered: {
            if (!root.alive) { root.release(); return }
            if (root.model.syncRunning) { interval = 300; start(); return }
            root.show()
        }
    }

    Component {
        id: contentComponent
        WhatsNewContent { sections: root.pending ? root.pending.sections : [] }
    }

    Component.onCompleted: Qt.callLater(root.run)
    Component.onDestruction: {
        if (waitForSync.running) release()
        alive = false
    }
}
