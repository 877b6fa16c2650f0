import QtQuick
import Halvex

// The complaints body map as the patient page's complaints tab shows it, over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    TintedImage {
        anchors.fill: parent
        opacity: 0.5
        source: "assets/images/background/patient_female.webp"
        tint: ThemeHelpers.primaryColor
    }
    ComplaintsBodyMap {
        anchors.fill: parent
        anchors.topMargin: 24
    }
    DialogLayer {}
}
