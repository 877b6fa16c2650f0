import QtQuick
import Halvex

// The circular picture of a patient. Without a patient or picture address the initials on the
// background colour stand at once; with an address they stand while the picture loads and when it fails.
Item {
    id: root
    // A patient map ({firstName, lastName, imageUrl}) or null.
    property var patient: null
    // The diameter in logical pixels.
    required property real size
    property color backgroundColor: ThemeHelpers.secondaryColor

    readonly property string imageUrl: patient && patient.imageUrl ? String(patient.imageUrl) : ""
    readonly property string initials: PatientViewRules.initials(patient)

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Component {
        id: initialsFallback
        Rectangle {
            objectName: "avatarFallback"
            radius: root.size / 2
            color: root.backgroundColor
            Text {
                objectName: "avatarInitials"
                anchors.centerIn: parent
                text: root.initials
                color: ThemeHelpers.onSecondary
                font: {
                    const f = ThemeHelpers.styledFont(ThemeHelpers.bodyMedium, 600, false)
                    f.pixelSize = Math.max(1, Math.round(root.size * 0.32))
                    return f
                }
                lineHeight: 1.0
                maximumLineCount: 1
                elide: Text.ElideNone
            }
        }
    }

    Loader {
        objectName: "avatarWithoutPicture"
        anchors.fill: parent
        active: root.imageUrl === ""
        sourceComponent: initialsFallback
    }

    Loader {
        objectName: "avatarPicture"
        anchors.fill: parent
        active: root.imageUrl !== ""
        sourceComponent: SupabaseImage {
            url: root.imageUrl
            fit: PictureView.Cover
            radius: root.size / 2
            placeholder: initialsFallback
            errorView: initialsFallback
        }
    }
}
