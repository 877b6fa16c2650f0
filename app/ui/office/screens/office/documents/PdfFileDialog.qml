import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog for one PDF. It opens at once and closes its dialog with the chosen file's
// address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "pdfFileDialog"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "pdfFileChooser"
        title: "PDF auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["PDF (*.pdf *.PDF)"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
