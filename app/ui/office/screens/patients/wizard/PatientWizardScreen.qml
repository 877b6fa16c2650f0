import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The new-patient wizard as a full page: title row, progress, one step at a time in a centred card, the
// buttons, and the Enter key. After the finish it books the calendar slot or hands over to the planner.
SystemUiOverlayThemed {
    id: screen
    objectName: "patientWizardScreen"
    property string routeName: "PatientWizardRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Given from outside (tests, pictures); otherwise the screen creates its own from the route.
    property PatientWizardViewModel viewModel: null
    readonly property PatientWizardViewModel vm: viewModel
    // The views of the single steps by step name; a step without one shows an empty frame.
    property var stepViews: ({
        name: nameStepView,
        contact: contactStepView,
        noActivePrescription: noPrescriptionStepView,
        prescriptionForm: formStepView,
        prescriptions: prescriptionsStepView,
        treatments: treatmentsStepView,
        therapists: therapistsStepView,
        availability: availabilityStepView
    })
    // The view model is given at creation, so that the fields start on its controllers.
    Component { id: nameStepView; PatientWizardNameStep { viewModel: screen.vm } }
    Component { id: contactStepView; PatientWizardContactStep { viewModel: screen.vm } }
    Component { id: noPrescriptionStepView; PatientWizardNoPrescriptionStep { viewModel: screen.vm } }
    Component { id: formStepView; PatientWizardPrescriptionFormStep { viewModel: screen.vm } }
    Component { id: prescriptionsStepView; PatientWizardPrescriptionsStep { viewModel: screen.vm } }
    Component { id: treatmentsStepView; PatientWizardTreatmentsStep { viewModel: screen.vm } }
    Component { id: therapistsStepView; PatientWizardTherapistsStep { viewModel: screen.vm } }
    Component { id: availabilityStepView; PatientWizardAvailabilityStep { viewModel: screen.vm; submitAction: () => screen.finish() } }
    property bool autoFinishStarted: false
    property bool built: false

    readonly property var s: vm ? vm.state : null
    readonly property bool saving: s ? s.saving : false
    readonly property bool noStep: vm ? vm.activeSteps.length === 0 : true
    readonly property string title: !vm || !vm.hasPatient ? "Patient anlegen"
                                    : vm.hasSlot ? "Termin erstellen" : "Termine vorbereiten"
    readonly property string progressLabel: !vm || !vm.hasPatient ? "Neuer Patient"
                                            : vm.hasSlot ? "Termin erstellen" : "Termine planen"
    readonly property string mainLabel: {
        if (!vm) return ""
        if (vm.isLastStep) {
            if (saving) return vm.hasPatient ? "Wird übernommen …" : "Wird angelegt …"
            if (!vm.hasPatient) return vm.hasSlot ? "Patient und Termin erstellen" : "Anlegen und Termine planen"
            return vm.hasSlot ? "Termin erstellen" : "Termine planen"
        }
        return vm.nextLabel
    }

    showBackgroundImage: true
    backgroundImage: "assets/images/background/therapist_male.webp"

    Component {
        id: ownViewModel
        PatientWizardViewModel {}
    }

    Component.onCompleted: {
        if (!viewModel) {
            viewModel = ownViewModel.createObject(screen)
            viewModel.openRoute(router, entryId)
        }
        vm.attachContext(screen)
        built = true
        showStep()
        finishIfNothingToAsk()
    }
    // "Abbrechen": back to where the wizard was opened; what was typed is only dropped after asking.
    function cancel() {
        if (vm && vm.hasEnteredData)
            DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => Qt.callLater(() => Navigation.popOnce(screen)) })
        else
            Navigation.popOnce(screen)
    }
    Component.onDestruction: {
        built = false
        keys.enabled = false
        if (vm && vm.parent === screen) vm.dispose()
    }

    Connections {
        target: screen.vm
        function onStateChanged() {
            screen.showStep()
            screen.finishIfNothingToAsk()
        }
    }

    function finish() {
        if (vm) vm.startFinish()
    }
    function finishIfNothingToAsk() {
        if (!built || !vm || autoFinishStarted || !vm.loaded || !noStep) return
        autoFinishStarted = true
        Qt.callLater(() => { if (screen.built && screen.vm) screen.finish() })
    }
    function skipPrescriptions() {
        vm.skipPrescriptions()
        if (vm.activeSteps.length === 0) finish()
    }
    // Escape does not leave the wizard: what was typed would be lost without a word.
    function canLeave() { return false }
    function isCurrentRoute() {
        return !router || vm.isCurrentRoute(router, entryId)
    }
    // Enter outside a text field: consumed while finishing, the finish on the last step, else the next
    // step when it may be taken.
    function handleEnter() {
        if (!built || !vm || vm.disposed || !isCurrentRoute() || DialogHost.openCount > 0) return false
        if (saving) return true
        if (vm.isLastStep) {
            finish()
            return true
        }
        if (vm.canProceed) {
            vm.next()
            return true
        }
        return false
    }

    EnterKeyHandler {
        id: keys
        handler: () => screen.handleEnter()
    }

    property string shownStep: ""
    function showStep() {
        if (!built || !vm) return
        const name = noStep ? "" : s.step
        if (name === shownStep && steps.depth > 0) return
        shownStep = name
        const props = { viewModel: vm, stepName: name }
        if (steps.depth === 0) steps.push(stepFrame, props, StackView.Immediate)
        else steps.replace(stepFrame, props)
    }

    Component {
        id: stepFrame
        Item {
            id: frame
            property PatientWizardViewModel viewModel: null
            property string stepName: ""
            objectName: "wizardStep_" + (stepName === "" ? "loading" : stepName)
            implicitHeight: stepName === "" ? ring.height + 64 : Math.max(200, body.item ? body.item.implicitHeight : 0)
            ProgressRing {
                id: ring
                visible: frame.stepName === ""
                anchors.centerIn: parent
                color: ThemeHelpers.onPrimary
            }
            Loader {
                id: body
                width: parent.width
                active: frame.stepName !== "" && screen.stepViews[frame.stepName] !== undefined
                sourceComponent: active ? screen.stepViews[frame.stepName] : null
                onLoaded: {
                    if (item.viewModel !== undefined) item.viewModel = frame.viewModel
                    if (frame.stepName === "availability" && item.submitAction !== undefined)
                        item.submitAction = () => screen.finish()
                }
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        anchors.topMargin: 48

        Item {
            id: topBar
            objectName: "wizardTopBar"
            width: parent.width
            height: Math.max(cancel.implicitHeight, titleText.implicitHeight)
            Icon {
                id: personIcon
                codePoint: Icons.Person
                anchors.verticalCenter: parent.verticalCenter
            }
            TextTitleLarge {
                id: titleText
                objectName: "wizardTitle"
                text: screen.title
                color: ThemeHelpers.onPrimary
                anchors.left: personIcon.right
                anchors.leftMargin: 8
                anchors.right: cancel.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
            }
            ButtonOutlined {
                id: cancel
                objectName: "wizardCancel"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: "Abbrechen"
                pressAction: screen.saving ? null : () => screen.cancel()
            }
        }

        WizardProgressBar {
            id: progress
            objectName: "wizardProgress"
            anchors.top: topBar.bottom
            anchors.topMargin: 16
            width: parent.width
            fraction: screen.vm ? screen.vm.progressFraction : 0
            label: screen.progressLabel
        }

        Flickable {
            id: scroller
            objectName: "wizardBody"
            anchors.top: progress.bottom
            anchors.topMargin: 16
            anchors.bottom: footerArea.top
            anchors.bottomMargin: 16
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, card.height)
            boundsBehavior: Flickable.StopAtBounds

            Section {
                id: card
                objectName: "wizardCard"
                width: Math.min(680, scroller.width)
                height: steps.height
                anchors.centerIn: parent
                padding: 0
                blurred: true
                // The steps are written in the container's colours.
                darkSurface: false

                StackView {
                    id: steps
                    width: card.width
                    height: currentItem ? Math.max(120, currentItem.implicitHeight) : 120
                    clip: true
                    replaceEnter: Transition {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 }
                    }
                    replaceExit: Transition {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250 }
                    }
                }
            }
        }

        Item {
            id: footerArea
            anchors.bottom: parent.bottom
            width: parent.width
            height: footer.height

            // 12 between the buttons of a line (8 of spacing and 4 of trailing room each), 8 between lines.
            Flow {
                id: footer
                objectName: "wizardFooter"
                spacing: 8
                readonly property real rowWidth: {
                    let w = 0, n = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].visible) { w += children[i].implicitWidth; ++n }
                    return Math.max(0, w + Math.max(0, n - 1) * 8 - 4)
                }
                width: Math.min(parent.width, rowWidth + 4)
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.horizontalCenterOffset: 2
                Item {
                    visible: screen.vm ? screen.vm.canGoBack : false
                    implicitWidth: backButton.implicitWidth + 4
                    width: implicitWidth
                    height: footer.lineHeight
                    ButtonOutlined {
                        id: backButton
                        objectName: "wizardBack"
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Zurück"
                        icon: 0xE5C4
                        pressAction: () => screen.vm.back()
                    }
                }
                Item {
                    visible: screen.vm ? screen.vm.canSkip : false
                    implicitWidth: skipButton.implicitWidth + 4
                    width: implicitWidth
                    height: footer.lineHeight
                    ButtonOutlined {
                        id: skipButton
                        objectName: "wizardSkip"
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Ohne Rezept"
                        pressAction: () => screen.skipPrescriptions()
                    }
                }
                Item {
                    implicitWidth: fullFormButton.implicitWidth + 4
                    width: implicitWidth
                    height: footer.lineHeight
                    ButtonOutlined {
                        id: fullFormButton
                        objectName: "wizardFullForm"
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Zur Patientenmaske"
                        pressAction: screen.saving ? null : () => screen.vm.cancelToFullForm()
                    }
                }
                Item {
                    implicitWidth: mainButton.implicitWidth + 4
                    width: implicitWidth
                    height: footer.lineHeight
                    ButtonPrimary {
                        id: mainButton
                        objectName: "wizardMain"
                        readonly property bool last: screen.vm ? screen.vm.isLastStep : false
                        anchors.verticalCenter: parent.verticalCenter
                        label: screen.mainLabel
                        icon: last ? Icons.Check : 0xE5C8
                        backgroundColor: ThemeHelpers.onPrimary
                        foregroundColor: ThemeHelpers.primaryColor
                        pressAction: !screen.vm ? null
                                     : last ? (screen.saving ? null : () => screen.finish())
                                     : (screen.vm.canProceed ? () => screen.vm.next() : null)
                    }
                }
                // The tallest button sets the height of every line, so that the buttons share a centre.
                readonly property real lineHeight: Math.max(backButton.implicitHeight, skipButton.implicitHeight,
                                                            fullFormButton.implicitHeight, mainButton.implicitHeight)
            }
        }
    }
}
