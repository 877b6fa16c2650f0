import QtQuick
import QtQuick.Dialogs
import Halvex

// The file-open dialog of the media upload: one photo, video or PDF. It opens at once and closes its
// dialog with the chosen file's address (a file URL), or without a result when cancelled.
Item {
    id: root
    objectName: "mediaFileDialog"
    readonly property alias chooser: chooser

    FileDialog {
        id: chooser
        objectName: "mediaFileChooser"
        title: "Datei auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder, Videos und PDF (*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.mp4 *.mov *.webm *.avi *.pdf "
                      + "*.JPG *.JPEG *.PNG *.GIF *.WEBP *.HEIC *.HEIF *.MP4 *.MOV *.WEBM *.AVI *.PDF)"]
        onAccepted: DialogHost.closeDialogOf(root, selectedFile.toString(), true)
        onRejected: DialogHost.closeDialogOf(root)
    }
    Component.onCompleted: chooser.open()
}
