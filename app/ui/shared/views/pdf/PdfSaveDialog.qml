import QtQuick
import QtQuick.Dialogs
import Halvex

// The save dialog: opens at once in the folder with the proposed file name and closes its dialog with
// the chosen file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "pdfSaveDialog"
    property string title: "Dokument speichern"
    property url folder
    property string fileName: ""
    property string extension: "pdf"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "pdfSaveChooser"
        title: root.title
        fileMode: FileDialog.SaveFile
        acceptLabel: "Speichern"
        rejectLabel: "Abbrechen"
        currentFolder: root.folder
        selectedFile: root.folder.toString() !== "" ? root.folder + "/" + encodeURIComponent(root.fileName) : ""
        defaultSuffix: root.extension
        nameFilters: [root.extension.toUpperCase() + " (*." + root.extension + ")"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
