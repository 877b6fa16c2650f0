import QtQuick
import Halvex

// Patient pictures as the lists show them: initials at several sizes, custom backgrounds, a picture, and
// a picture that cannot be loaded (its initials stay).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property var patients: [
        { firstName: "Lena", lastName: "Wagner", imageUrl: "" },
        { firstName: "Jürgen", lastName: "Öztürk", imageUrl: "" },
        { firstName: "", lastName: "Schäfer", imageUrl: "" },
        { firstName: "Sophie", lastName: "Becker", imageUrl: "asset://assets/images/demo/therapeutin.webp" },
        { firstName: "Max", lastName: "Bär", imageUrl: "asset://assets/images/demo/fehlt.webp" },
    ]
    readonly property var sizes: page.width >= 1200 ? [24, 32, 40, 56, 80, 120] : [24, 32, 40, 56, 72]

    // A light list surface, as the patient lists show the pictures.
    Rectangle {
        x: 16
        y: 16
        width: list.width + 48
        height: list.height + 48
        radius: 16
        color: ThemeHelpers.primaryContainer
    }

    Column {
        id: list
        x: 40
        y: 40
        spacing: page.width >= 1200 ? 20 : 8
        Repeater {
            model: page.patients
            delegate: Row {
                id: line
                required property var modelData
                required property int index
                spacing: 16
                TextBodyMedium {
                    width: 170
                    anchors.verticalCenter: parent.verticalCenter
                    text: (line.modelData.firstName + " " + line.modelData.lastName).trim()
                    color: ThemeHelpers.onPrimaryContainer
                }
                Repeater {
                    model: page.sizes
                    delegate: PatientAvatar {
                        required property int modelData
                        anchors.verticalCenter: parent.verticalCenter
                        size: modelData
                        patient: line.modelData
                        backgroundColor: line.index === 1 ? "#4FA571" : line.index === 2 ? "#967CBE" : ThemeHelpers.secondaryColor
                    }
                }
            }
        }
        Row {
            spacing: 16
            TextBodyMedium { width: 170; text: "Ohne Patient"; color: ThemeHelpers.onPrimaryContainer; anchors.verticalCenter: parent.verticalCenter }
            PatientAvatar { size: 56; patient: null }
        }
    }
}
