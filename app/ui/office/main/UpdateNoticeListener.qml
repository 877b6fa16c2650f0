import QtQuick
import Halvex

// Asks at most once per local day whether to download a newer optional version: after the first
// frame, every 6 hours and with the version row watched live. The notice counts as shown before it
// shows. A required update is the minimum-version gate's.
Item {
    id: root
    objectName: "updateNoticeListener"
    property UpdateNoticeModel model: UpdateNoticeModel {}
    property bool dialogShowing: false
    property bool alive: true

    function check() {
        if (dialogShowing) return
        model.check()
    }

    function afterCheck(ok) {
        if (!ok || !alive || model.updateRequired || !model.updateAvailable || dialogShowing) return
        if (!model.shouldShowToday() || !alive) return
        model.markShownToday()
        dialogShowing = true
        const shown = model.showDialog("DialogAlert", {
            title: "Neue Version verfügbar",
            message: model.noticeText,
            maximumWidth: 380,
            confirmLabel: "Herunterladen",
            confirmIcon: 0xF090,
            cancelLabel: "Später"
        })
        if (!shown) dialogShowing = false
    }

    Connections {
        target: root.model
        function onChecked(ok) { root.afterCheck(ok) }
        function onDialogClosed(confirmed) {
            root.dialogShowing = false
            if (confirmed) root.model.openDownloads()
        }
    }

    Timer {
        interval: 21600 * 1000
        repeat: true
        running: true
        onTriggered: root.check()
    }

    Component.onCompleted: {
        Qt.callLater(root.check)
        model.startWatching()
    }
    Component.onDestruction: {
        alive = false
        model.stopWatching()
    }
}
