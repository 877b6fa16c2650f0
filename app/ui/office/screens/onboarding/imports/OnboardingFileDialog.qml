import QtQuick
import QtQuick.Dialogs
import Halvex

// The wizard's file-open dialog for one file. It opens at once and closes its dialog with the chosen
// file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "onboardingFileDialog"
    property var nameFilters: []
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        title: "Datei auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: root.nameFilters
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
