import QtQuick
import Halvex

// The profile picture of a patient with its actions: the picture (the bytes just uploaded, else the
// stored one, else the initials) at 220 px, "Löschen" only with a picture, "Fotografieren" and
// "Hochladen" when given. Each button closes the dialog first and then runs its action.
AvatarActionDialog {
    id: root
    objectName: "patientImageDialog"
    // {firstName, lastName, imageUrl}
    property var patient: null
    property string avatarImage: ""

    title: root.patient ? ((root.patient.firstName || "") + " " + (root.patient.lastName || "")).trim() : ""
    hasPicture: avatarImage !== "" || (!!patient && !!patient.imageUrl && String(patient.imageUrl) !== "")

    avatar: Item {
        width: 220
        height: 220
        RoundPicture {
            objectName: "dialogUploadedPicture"
            visible: root.avatarImage !== ""
            size: 220
            source: root.avatarImage
        }
        PatientAvatar {
            objectName: "dialogStoredPicture"
            visible: root.avatarImage === ""
            size: 220
            patient: root.patient
        }
    }
}
