import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog for one picture. It opens at once and closes its dialog with the chosen file's
// address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "imageFileDialog"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "imageFileChooser"
        title: "Bild auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.webp *.WEBP *.heic *.HEIC *.gif *.GIF *.bmp *.BMP)"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
