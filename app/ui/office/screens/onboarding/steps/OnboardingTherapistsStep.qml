import QtQuick
import Halvex

// One therapist at a time: picture, names (the first name with a completion), gender and roles; below
// the therapists entered so far, each removable. "Weiter" takes the form into the list.
WizardStepShell {
    id: step
    objectName: "onboardingTherapistsStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    readonly property var st: vm ? vm.state : null
    icon: 0xE7FE
    eyebrow: vm ? vm.therapistsEyebrow : ""
    title: vm ? vm.therapistsTitle : ""
    description: vm ? vm.therapistsDescription : ""

    function chooseImageSource() {
        DialogHost.showDialog("DialogAlert", {
            title: "Foto hinzufügen",
            message: "Nimm ein Foto auf oder wähle eine Bilddatei aus.",
            maximumWidth: 380,
            confirmLabel: "Fotografieren",
            confirmIcon: 0xE412,
            extraLabel: "Hochladen",
            extraIcon: 0xF09B,
            extraAction: () => { if (step.vm) step.vm.pickFormImage() },
            cancelLabel: "Abbrechen"
        }).then(answer => { if (answer === true && step.vm) step.vm.takeFormPhoto() })
    }

    Column {
        width: parent.width
        spacing: 20
        visible: step.vm !== null

        // The picture with its caption.
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Item {
                objectName: "therapistAvatar"
                width: 84
                height: 84
                anchors.horizontalCenter: parent.horizontalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 42
                    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.14)
                    visible: !step.st || !step.st.hasFormImage
                    VamorIcon { anchors.centerIn: parent; codePoint: Icons.Person; size: 40; color: ThemeHelpers.primaryColor }
                }
                RoundPicture {
                    objectName: "therapistAvatarPicture"
                    size: 84
                    visible: step.st !== null && step.st.hasFormImage
                    source: step.vm ? step.vm.formImageSource : ""
                }
                MouseArea {
                    objectName: "therapistAvatarButton"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: step.chooseImageSource()
                }
            }
            TextBodySmall {
                objectName: "therapistAvatarCaption"
                anchors.horizontalCenter: parent.horizontalCenter
                text: step.st && step.st.hasFormImage ? "Foto ändern" : "Foto hinzufügen"
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
            }
            TextBodySmall {
                objectName: "therapistAvatarRemove"
                visible: step.st !== null && step.st.hasFormImage
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Entfernen"
                fontWeight: Font.Bold
                color: ThemeHelpers.primaryColor
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: step.vm.removeFormImage()
                }
            }
        }

        Row {
            width: parent.width
            spacing: 16
            FieldText {
                objectName: "therapistFirstName"
                // Written like the plain inputs beside it.
                textColor: Qt.rgba(0, 0, 0, 0.87)
                cursorColor: Qt.rgba(0, 0, 0, 0.87)
                underlineColor: Qt.rgba(0, 0, 0, inputHasFocus ? 0.87 : 0.42)
                width: (parent.width - 16) / 2
                label: "Vorname"
                controller: step.vm ? step.vm.therapistFirstNameInput : null
                errorText: step.vm ? step.vm.therapistFirstNameError : ""
                suggestions: step.vm ? step.vm.therapistNameSuggestions : []
                onSuggestionSelected: (name) => step.vm.selectTherapistFirstName(name)
            }
            FieldInput {
                objectName: "therapistLastName"
                width: (parent.width - 16) / 2
                anchors.bottom: parent.bottom
                controller: step.vm ? step.vm.therapistLastNameInput : null
                label: "Nachname"
            }
        }

        OnboardingChipGroup {
            objectName: "therapistGender"
            caption: "Geschlecht"
            chips: [
                { name: "male", label: "Männlich", selected: step.st !== null && step.st.formGender === "male" },
                { name: "female", label: "Weiblich", selected: step.st !== null && step.st.formGender === "female" },
                { name: "diverse", label: "Divers", selected: step.st !== null && step.st.formGender === "diverse" }
            ]
            tapAction: (name) => step.vm.setFormGenderName(name)
        }
        OnboardingChipGroup {
            objectName: "therapistRoles"
            caption: "Rolle"
            chips: step.vm ? step.vm.roleChips : []
            tapAction: (name) => step.vm.toggleFormRoleName(name)
        }

        Column {
            objectName: "therapistList"
            width: parent.width
            spacing: 8
            visible: step.st !== null && step.st.therapistCount > 0
            TextBodySmall {
                text: "Bereits angelegt"
                fontWeight: Font.Bold
                font.letterSpacing: 0.8
                color: ThemeHelpers.primaryColor
            }
            Repeater {
                model: step.vm ? step.vm.therapistRows : []
                Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "therapistRow" + index
                    width: parent.width
                    height: 56
                    radius: 12
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.05)
                    Item {
                        id: rowPicture
                        x: 12
                        width: 36
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.fill: parent
                            radius: 18
                            visible: row.modelData.image === ""
                            color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.14)
                            VamorIcon { anchors.centerIn: parent; codePoint: Icons.Person; size: 20; color: ThemeHelpers.primaryColor }
                        }
                        RoundPicture { size: 36; visible: row.modelData.image !== ""; source: row.modelData.image }
                    }
                    Column {
                        anchors.left: rowPicture.right
                        anchors.leftMargin: 12
                        anchors.right: removeButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        TextTitleSmall {
                            objectName: "therapistRowName"
                            width: parent.width
                            text: row.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            onPrimaryContainer: true
                        }
                        TextBodySmall {
                            objectName: "therapistRowDetail"
                            width: parent.width
                            visible: text !== ""
                            text: row.modelData.detail
                            elide: Text.ElideRight
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                        }
                    }
                    TooltipDefault {
                        id: removeButton
                        message: "Entfernen"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        ButtonIcon {
                            objectName: "therapistRowRemove"
                            icon: Icons.Delete
                            color: ThemeHelpers.onPrimaryContainer
                            pressAction: () => step.vm.removeTherapist(row.index)
                        }
                    }
                }
            }
        }
    }
}
