import QtQuick
import Halvex

// The PDF viewer over the dialog layer; the fixture gives its document.
Item {
    PdfViewerScreen {
        objectName: "pdfViewer"
        anchors.fill: parent
    }
    DialogLayer {}
}
