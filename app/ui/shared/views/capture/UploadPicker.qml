import QtQuick
import QtQuick.Dialogs
import Halvex

// Picks one picture or PDF with the file dialog and hands it to capturedAction as image bytes: a picture
// as it is, a PDF as the PNG of its first page; an unreadable file is a toast and nothing. One file at a
// time: pick() answers a thenable that completes when the file was handed over (or nothing came).
Item {
    id: root
    property var capturedAction: null
    property bool busy: false
    readonly property alias fileChooser: chooser
    property var _waiting: []
    property bool _alive: true
    Component.onDestruction: _alive = false

    function pick() {
        const answer = { done: [], then(fn) { this.done.push(fn); return this } }
        _waiting = _waiting.concat([answer])
        if (busy) return answer
        busy = true
        // Where the last file was picked or saved.
        chooser.currentFolder = FileDialogFolder.startFolder()
        chooser.open()
        return answer
    }
    function finish() {
        busy = false
        const waiting = _waiting
        _waiting = []
        for (const answer of waiting)
            for (const fn of answer.done) fn()
    }
    // The chosen file (a file URL); empty when the user cancelled.
    function handlePicked(url) {
        if (!url) {
            finish()
            return
        }
        CapturedFile.readUpload(url).then(result => {
            if (!root._alive) return
            if (result.error === "unreadable") {
                Toasts.logError(root, "Datei konnte nicht gelesen werden.")
            } else if (result.error === "pdf") {
                Toasts.logError(root, "Das PDF konnte nicht gelesen werden. Bitte als Bild hochladen.")
            } else if (typeof root.capturedAction === "function") {
                root.capturedAction(result.bytes)
            }
            root.finish()
        })
    }

    FileDialog {
        id: chooser
        objectName: "uploadChooser"
        title: "Bild oder PDF auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder und PDF (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"]
        onAccepted: {
            FileDialogFolder.rememberFile(selectedFile)
            root.handlePicked(selectedFile.toString())
        }
        onRejected: root.handlePicked("")
    }
}
