import QtQuick
import Halvex

// Step "prescriptions": per draft its therapy type and number of appointments; a second draft on request.
WizardStepShell {
    id: root
    objectName: "patientWizardPrescriptionsStep"
    property PatientWizardViewModel viewModel: null
    readonly property var drafts: viewModel ? viewModel.drafts : []
    icon: Icons.Event
    eyebrow: "Rezept"
    title: drafts.length < 2 ? "Wie viele Termine hat das Rezept?" : "Wie viele Termine haben die Rezepte?"
    description: "Die Zahl steuert den Terminplaner: Er sucht genau so viele freie Zeiten. Hat der Patient zwei Rezepte — etwa Physio und Sport —, ergänze hier das zweite. Ohne Rezept planst du über „Ohne Rezept\"."

    Column {
        width: parent.width
        spacing: 20
        Repeater {
            // By count, so that a change of choices rebinds the blocks instead of rebuilding them.
            model: root.drafts.length
            Column {
                id: block
                required property int index
                readonly property var modelData: root.drafts[index] || ({ key: 0, heading: "", types: [], treatments: [], therapists: [] })
                objectName: "wizardDraft_" + modelData.key
                width: parent.width
                spacing: 12
                Item {
                    visible: block.modelData.heading !== ""
                    width: parent.width
                    height: Math.max(heading.implicitHeight, remove.implicitHeight)
                    PatientWizardDraftHeading {
                        id: heading
                        objectName: "wizardDraftHeading"
                        width: parent.width - remove.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        heading: block.modelData.heading
                    }
                    ButtonOutlined {
                        id: remove
                        objectName: "wizardDraftRemove"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        compact: true
                        label: "Entfernen"
                        accentColor: ThemeHelpers.primaryColor
                        textColor: ThemeHelpers.primaryColor
                        pressAction: () => root.viewModel.removePrescription(block.modelData.key)
                    }
                }
                PatientWizardGroupLabel {
                    visible: root.viewModel ? root.viewModel.offersTherapyTypes : false
                    label: "Rezepttyp"
                }
                PatientWizardChoices {
                    objectName: "wizardDraftTypes"
                    visible: root.viewModel ? root.viewModel.offersTherapyTypes : false
                    options: block.modelData.types
                    tapAction: (o) => root.viewModel.chooseTherapyType(block.modelData.key, o.name)
                }
                FieldText {
                    onPrimaryContainerStyle: true
                    Surface.contentColor: ThemeHelpers.onPrimaryContainer
                    textColor: ThemeHelpers.onPrimaryContainer
                    cursorColor: ThemeHelpers.primaryColor
                    objectName: "wizardDraftCount"
                    width: parent.width
                    label: "Anzahl Termine"
                    required: true
                    keyboardType: Qt.ImhDigitsOnly
                    inputFormatters: [(t) => t.replace(/[^0-9]/g, "")]
                    controller: root.viewModel ? root.viewModel.countControllerFor(block.modelData.key) : null
                    onSubmitted: root.viewModel.next()
                }
            }
        }
        ButtonOutlined {
            objectName: "wizardAddPrescription"
            visible: root.viewModel ? root.viewModel.canAddPrescription : false
            label: "Weiteres Rezept hinzufügen"
            icon: Icons.Plus
            accentColor: ThemeHelpers.primaryColor
            textColor: ThemeHelpers.primaryColor
            pressAction: () => root.viewModel.addDraft()
        }
    }
}
