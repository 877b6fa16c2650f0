import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog for a paper anamnesis form (PDF or picture). It opens at once and closes its
// dialog with the chosen file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "anamnesisFileDialog"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "anamnesisFileChooser"
        title: "Bogen auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["PDF oder Bild (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
