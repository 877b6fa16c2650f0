import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog for one file, with its title and name filters, in the folder given. It opens at
// once and closes its dialog with the chosen file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "openFileDialog"
    property string title
    property var nameFilters: []
    property url folder
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "openFileChooser"
        title: root.title
        fileMode: FileDialog.OpenFile
        nameFilters: root.nameFilters
        currentFolder: root.folder
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
