import QtQuick
import Halvex

// The wizard's buttons under the step: "Zurück" and the skip button where the run allows them, then the
// step's own actions, centred and wrapped into lines (12 between buttons, 8 between lines).
Flow {
    id: footer
    objectName: "onboardingFooter"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    readonly property string step: vm ? vm.currentStep : ""

    // The actions of the current step: {name, label, icon, action (null: disabled), outlined}.
    readonly property var primaryActions: {
        if (!vm) return []
        const proceed = vm.canProceed ? () => vm.next() : null
        switch (step) {
        case "welcome":
            return (vm.showLoginOption
                    ? [{ name: "onboardingLogin", label: "Anmelden", icon: 0xEA77, outlined: true, action: () => vm.continueToLogin() }]
                    : []).concat([{ name: "onboardingStart", label: "Einrichtung starten", icon: 0xE5C8, action: () => vm.next() }])
        case "privacy":
            return [{ name: "onboardingAgree", label: "Zustimmen", icon: 0xE8E8, action: () => vm.acceptPrivacy() }]
        case "startMode": {
            const advance = vm.canProceed ? () => vm.advanceStartMode() : null
            return [vm.state.startMode === "demo"
                    ? { name: "onboardingNext", label: "Demo-Praxis öffnen", icon: 0xEB9B, action: advance }
                    : { name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: advance }]
        }
        case "therapists":
            return [{ name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.advanceTherapists() }]
        case "workingHours":
            return [{ name: "onboardingHoursLater", label: "Später einstellen", icon: 0, outlined: true, action: () => vm.skipWorkingHoursStep() },
                    { name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.advanceWorkingHours() }]
        case "import": {
            const m = vm.importStep
            if (m.phase === "idle")
                return [{ name: "importSkip", label: "Ohne Import fortfahren", icon: 0, outlined: true, action: () => vm.next() },
                        { name: "importPick", label: "Datei auswählen", icon: 0xE9FC, action: () => m.pickImportFile() }]
            if (m.phase === "mapping")
                return [{ name: "importOtherFile", label: "Andere Datei wählen", icon: 0xE9FC, outlined: true, action: () => m.resetImportFile() },
                        { name: "importRun", label: m.importButtonLabel, icon: 0xE7F0, action: m.importCount > 0 ? () => m.runImport() : null }]
            if (m.phase === "finished")
                return [{ name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.next() }]
            return []
        }
        case "calendarImport": {
            const m = vm.calendarStep
            if (m.loading) return []
            if (!m.loaded)
                return [{ name: "calendarSkip", label: "Ohne Kalender fortfahren", icon: 0, outlined: true, action: () => vm.next() },
                        { name: "calendarPick", label: "Kalender-Datei auswählen", icon: 0, action: () => m.pickCalendarFile() }]
            return [{ name: "calendarOtherFile", label: "Andere Datei wählen", icon: 0, outlined: true, action: () => m.resetCalendarFile() },
                    { name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.next() }]
        }
        case "bankConnect": {
            const m = vm.connectStep
            return [{ name: "connectLater", label: "Später verbinden", icon: 0, outlined: true, action: () => vm.next() },
                    m.bankStarted ? { name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.next() }
                                  : { name: "bankConnect", label: "Bank verbinden", icon: 0xE84F, action: m.bankRunning ? null : () => m.startBankConnect() }]
        }
        case "domainConnect": {
            const m = vm.connectStep
            return [{ name: "connectLater", label: "Später verbinden", icon: 0, outlined: true, action: () => vm.next() },
                    m.domainConnected ? { name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: () => vm.next() }
                                      : { name: "domainConnect", label: "Adresse verbinden", icon: 0xE0E6, action: m.domainConnecting ? null : () => m.startDomainConnect() }]
        }
        case "done":
            return [{ name: "onboardingFinish", label: "Jetzt loslegen", icon: 0xEB9B, action: () => vm.finish() }]
        default:
            return [{ name: "onboardingNext", label: "Weiter", icon: 0xE5C8, action: proceed }]
        }
    }

    spacing: 8
    readonly property real rowWidth: {
        let w = 0, n = 0
        for (let i = 0; i < children.length; ++i)
            if (children[i].visible && children[i].implicitWidth > 0) { w += children[i].implicitWidth; ++n }
        return Math.max(0, w + Math.max(0, n - 1) * 8 - 4)
    }
    width: Math.min(parent ? parent.width : rowWidth, rowWidth + 4)
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.horizontalCenterOffset: 2

    Item {
        visible: footer.vm ? footer.vm.canGoBack : false
        implicitWidth: backButton.implicitWidth + 4
        width: implicitWidth
        height: footer.lineHeight
        ButtonOutlined {
            id: backButton
            objectName: "onboardingBack"
            anchors.verticalCenter: parent.verticalCenter
            label: "Zurück"
            icon: 0xE5C4
            pressAction: () => footer.vm.back()
        }
    }
    Item {
        visible: footer.vm ? footer.vm.canSkip : false
        implicitWidth: skipButton.implicitWidth + 4
        width: implicitWidth
        height: footer.lineHeight
        ButtonOutlined {
            id: skipButton
            objectName: "onboardingSkip"
            anchors.verticalCenter: parent.verticalCenter
            label: footer.vm ? footer.vm.skipLabel : ""
            icon: 0xE044
            pressAction: () => footer.vm.skipStep()
        }
    }
    Repeater {
        model: footer.primaryActions
        Item {
            required property var modelData
            implicitWidth: button.implicitWidth + 4
            width: implicitWidth
            height: footer.lineHeight
            readonly property Item button: modelData.outlined ? outlinedButton : primaryButton
            implicitHeight: button.implicitHeight
            ButtonPrimary {
                id: primaryButton
                visible: !modelData.outlined
                objectName: modelData.outlined ? "" : modelData.name
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.label
                icon: modelData.icon
                backgroundColor: ThemeHelpers.onPrimary
                foregroundColor: ThemeHelpers.primaryColor
                pressAction: modelData.action
            }
            ButtonOutlined {
                id: outlinedButton
                visible: modelData.outlined === true
                objectName: modelData.outlined ? modelData.name : ""
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.label
                icon: modelData.icon
                pressAction: modelData.action
            }
        }
    }
    // The tallest button sets the height of every line, so that the buttons share a centre.
    readonly property real lineHeight: Math.max(backButton.implicitHeight, skipButton.implicitHeight, 40)
}
