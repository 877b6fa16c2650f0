import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog for one address list (CSV or Excel). It opens at once and closes its dialog with
// the chosen file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "unsubscribeFileDialog"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        title: "Datei wählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV oder Excel (*.csv *.xlsx *.CSV *.XLSX)"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
