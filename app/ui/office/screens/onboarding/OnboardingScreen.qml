import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The first-run wizard as a full-window layer: logo and word mark, the progress, the current step's body
// in a card (replaced with a cross-fade whenever the body's key changes), and the step's buttons, or a
// progress ring while a blocking action runs. It ends only through done(); the system's back does nothing.
SystemUiOverlayThemed {
    id: screen
    objectName: "onboardingScreen"
    property bool showWelcome: false
    property bool showPrivacy: false
    property bool setupNeeded: false
    // The overlay that shows the screen stores the privacy acceptance (none: the service directly).
    property var consentOwner: null
    // Given from outside (tests, pictures); otherwise the screen creates its own from the flags.
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    signal done()

    showBackgroundImage: true
    backgroundImage: "assets/images/background/therapist_male.webp"
    focus: true
    Keys.onBackPressed: (event) => event.accepted = true
    Keys.onEscapePressed: (event) => event.accepted = true

    // The bodies by step; a step whose body is not there yet shows the empty card.
    property var stepViews: ({
        welcome: welcomeView, privacy: privacyView, startMode: startModeView, practice: practiceView,
        salutation: salutationView, billing: billingView, deadlines: deadlinesView, duration: durationView,
        slotLength: slotLengthView, team: teamView, therapists: therapistsView, workingHours: workingHoursView,
        pin: pinView, done: doneView, import: importView, calendarImport: calendarView, bankConnect: bankView,
        domainConnect: domainView
    })
    Component { id: welcomeView; OnboardingWelcomeStep {} }
    Component { id: startModeView; OnboardingStartModeStep { viewModel: screen.vm } }
    Component { id: practiceView; OnboardingPracticeStep { viewModel: screen.vm } }
    Component { id: salutationView; OnboardingSalutationStep { viewModel: screen.vm } }
    Component { id: billingView; OnboardingBillingStep { viewModel: screen.vm } }
    Component { id: deadlinesView; OnboardingDeadlinesStep { viewModel: screen.vm } }
    Component { id: durationView; OnboardingDurationStep { viewModel: screen.vm } }
    Component { id: slotLengthView; OnboardingSlotLengthStep { viewModel: screen.vm } }
    Component { id: teamView; OnboardingTeamStep { viewModel: screen.vm } }
    Component { id: therapistsView; OnboardingTherapistsStep { viewModel: screen.vm } }
    Component { id: workingHoursView; OnboardingWorkingHoursStep { viewModel: screen.vm } }
    Component { id: pinView; OnboardingPinStep { viewModel: screen.vm } }
    Component { id: doneView; OnboardingDoneStep { viewModel: screen.vm } }
    Component {
        id: privacyView
        // What is left of the window's height beside the other parts of the screen.
        OnboardingPrivacyStep { boxHeight: screen.height - 480 }
    }

    Component { id: importView; OnboardingImportStep { viewModel: screen.vm } }
    Component { id: calendarView; OnboardingCalendarStep { viewModel: screen.vm } }
    Component { id: bankView; OnboardingBankStep { viewModel: screen.vm } }
    Component { id: domainView; OnboardingDomainStep { viewModel: screen.vm } }

    Component { id: ownViewModel; OnboardingViewModel {} }

    property bool built: false
    Component.onCompleted: {
        if (!viewModel) {
            viewModel = ownViewModel.createObject(screen)
            if (consentOwner) viewModel.setConsentOwner(consentOwner)
            viewModel.start(showWelcome, showPrivacy, setupNeeded)
        }
        vm.attachContext(screen)
        built = true
        showBody()
    }
    Component.onDestruction: {
        built = false
        if (vm && vm.parent === screen) vm.dispose()
    }

    Connections {
        target: screen.vm
        function onStateChanged() { screen.showBody() }
        function onDone() { screen.done() }
    }

    property string shownKey: ""
    function showBody() {
        if (!built || !vm || vm.steps.length === 0) return
        const key = vm.bodyKey
        if (key === shownKey && body.depth > 0) return
        shownKey = key
        const props = { stepName: vm.currentStep, bodyKey: key }
        if (body.depth === 0) body.push(bodyFrame, props, StackView.Immediate)
        else body.replace(bodyFrame, props)
    }

    Component {
        id: bodyFrame
        Item {
            id: frame
            property string stepName: ""
            property string bodyKey: ""
            objectName: "onboardingBody_" + stepName
            implicitHeight: Math.max(160, loader.item ? loader.item.implicitHeight : 0)
            Loader {
                id: loader
                width: parent.width
                active: screen.stepViews[frame.stepName] !== undefined
                sourceComponent: active ? screen.stepViews[frame.stepName] : null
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

        Row {
            id: topBar
            objectName: "onboardingTopBar"
            spacing: 8
            PictureView {
                objectName: "onboardingLogo"
                width: 28
                height: 28
                anchors.verticalCenter: parent.verticalCenter
                address: "asset://assets/images/halvexlogo.webp"
                fillMode: PictureView.Contain
                tint: ThemeHelpers.onPrimary
            }
            BrandWordmark {
                anchors.verticalCenter: parent.verticalCenter
                lineColor: ThemeHelpers.onPrimary
                TextTitleMedium {
                    objectName: "onboardingProductWord"
                    text: "halvex"
                    fontWeight: Font.DemiBold
                    color: ThemeHelpers.onPrimary
                }
            }
        }

        WizardProgressBar {
            id: progress
            objectName: "onboardingProgress"
            visible: screen.vm ? screen.vm.showProgress : false
            anchors.top: topBar.bottom
            anchors.topMargin: 16
            width: parent.width
            height: visible ? implicitHeight : 0
            fraction: screen.vm ? screen.vm.progressFraction : 0
            label: screen.vm ? screen.vm.progressLabel : ""
        }

        Flickable {
            id: scroller
            objectName: "onboardingStepArea"
            anchors.top: progress.visible ? progress.bottom : topBar.bottom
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
                objectName: "onboardingCard"
                width: Math.min(680, scroller.width)
                height: body.height
                anchors.centerIn: parent
                padding: 0
                cornerSize: 1
                blurred: true
                showBorder: true
                // The bodies are written in the container's colours.
                darkSurface: false

                StackView {
                    id: body
                    objectName: "onboardingBodyStack"
                    width: card.width
                    height: currentItem ? Math.max(160, currentItem.implicitHeight) : 160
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
            anchors.bottomMargin: 8
            width: parent.width
            height: ring.visible ? ring.height : footer.height

            ProgressRing {
                id: ring
                objectName: "onboardingSaving"
                visible: screen.vm ? screen.vm.saving : false
                width: 36
                height: 36
                anchors.horizontalCenter: parent.horizontalCenter
                color: ThemeHelpers.onPrimary
            }

            OnboardingFooter {
                id: footer
                visible: !ring.visible
                viewModel: screen.vm
            }
        }
    }
}
