import QtQuick
import Halvex

// "Bilder / Videos" of the appointment page: the patient's photos and videos; a tap opens the viewer at
// that item. The empty state stands in the middle of the tab, everything else scrolls.
Item {
    id: root
    objectName: "imagesTab"
    property AppointmentDetailPage model: null
    readonly property var im: model ? model.images : ({})

    PatientImagesSection {
        id: centred
        visible: !!root.im.empty
        anchors.centerIn: parent
        width: parent.width - 32
        hasPatient: true
        items: []
    }
    Flickable {
        objectName: "imagesScroll"
        visible: !root.im.empty
        anchors.fill: parent
        contentWidth: width
        contentHeight: section.height + 16 + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        PatientImagesSection {
            id: section
            x: 16
            y: 16
            width: parent.width - 32
            hasPatient: !!root.im.hasPatient
            loading: !!root.im.loading
            uploading: !!root.im.uploading
            items: root.im.items || []
            tapAction: index => root.model.openImage(index)
        }
    }
}
