import QtQuick
import Halvex

// "Rezeptbild": the scan in a 4:3 frame: a stored PDF's first page, the bytes of a scan not yet stored,
// or the stored picture; a tap opens the PDF viewer or the zoomable preview.
Section {
    id: root
    property PrescriptionDetailPage model: null
    property string scanUrl: ""
    // A data address of the pending bytes, empty without.
    property string pendingImage: ""
    property bool isPdf: false

    title: "Rezeptbild"
    subtitle: "Scan"
    icon: 0xE3F4
    padding: 16

    Item {
        id: frame
        objectName: "scanFrame"
        width: parent.width
        height: width * 3 / 4
        Rectangle {
            id: clipBox
            anchors.fill: parent
            radius: 16
            clip: true
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
            PdfThumbnail {
                objectName: "scanPdf"
                visible: root.isPdf
                anchors.fill: parent
                url: root.isPdf ? root.scanUrl : ""
            }
            Image {
                id: pending
                objectName: "scanPending"
                visible: !root.isPdf && root.pendingImage !== ""
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                source: root.pendingImage
            }
            SupabaseImage {
                objectName: "scanStored"
                visible: !root.isPdf && root.pendingImage === ""
                anchors.fill: parent
                url: visible ? root.scanUrl : ""
                errorView: Component { Icon { codePoint: 0xE3AD; size: 40; color: ThemeHelpers.onPrimary } }
            }
            Icon {
                visible: pending.visible && pending.status === Image.Error
                anchors.centerIn: parent
                codePoint: 0xE3AD
                size: 40
                color: ThemeHelpers.onPrimary
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (root.isPdf) root.model.openScanPdf()
                else DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/prescriptiondetail/views/PrescriptionImagePreview.qml",
                                           { source: root.pendingImage !== "" ? root.pendingImage : "", url: root.scanUrl })
            }
        }
    }
}
