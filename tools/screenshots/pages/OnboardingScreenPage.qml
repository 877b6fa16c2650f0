import QtQuick
import Halvex

// The first-run wizard of a new practice (welcome, privacy and set-up), moved on to `step`; with
// `answers` the set-up steps are answered on the way as a new team practice would.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property string step: "welcome"
    property bool privacyOnly: false
    property bool answers: false
    // The working hours in a rotation of two weeks with a Saturday.
    property bool rotation: false
    // The step on screen holds values its checks refuse.
    property bool refused: false

    function show() {
        holder.sourceComponent = null
        holder.sourceComponent = privacyOnly ? privacyRun : fullRun
    }
    onStepChanged: show()
    onPrivacyOnlyChanged: show()
    onAnswersChanged: show()
    onRotationChanged: show()
    onRefusedChanged: show()
    Component.onCompleted: show()

    Component {
        id: fullRun
        OnboardingScreen { showWelcome: true; showPrivacy: true; setupNeeded: true }
    }
    Component {
        id: privacyRun
        OnboardingScreen { showPrivacy: true }
    }

    function addTherapist(vm, first, last, gender, roles) {
        vm.therapistFirstNameInput.text = first
        vm.therapistLastNameInput.text = last
        if (gender !== "") vm.setFormGenderName(gender)
        for (const r of roles) vm.toggleFormRoleName(r)
        vm.advanceTherapists()
    }
    // Answers the step on screen before moving on.
    function answer(vm) {
        switch (vm.currentStep) {
        case "startMode": vm.chooseStartMode("own"); break
        case "practice":
            vm.practiceNameInput.text = "Physiotherapie am Stadtpark"
            vm.zipInput.text = "10115"
            vm.cityInput.text = "Berlin"
            vm.streetInput.text = "Invalidenstraße"
            vm.houseNumberInput.text = "42a"
            vm.phoneInput.text = "030 2345678"
            vm.emailInput.text = "kontakt@physio-stadtpark.de"
            vm.websiteInput.text = "www.physio-stadtpark.de"
            break
        case "salutation": vm.setSalutationName("informal"); break
        case "billing": vm.setBillingName("both"); break
        case "duration": vm.setDurationPresetName("alwaysHalfHour"); break
        case "team": vm.setTeamName("team"); vm.setTeamCount(3); break
        case "therapists":
            if (vm.state.therapistCount === 0) {
                addTherapist(vm, "Lena", "Berg", "female", ["heilpraktiker"])
                addTherapist(vm, "Jonas", "Weber", "male", ["sportTherapist"])
                if (page.step === "therapists") {
                    vm.therapistFirstNameInput.text = "Marie"
                    vm.setFormGenderName("female")
                }
            }
            break
        case "workingHours":
            if (page.rotation) {
                vm.setFormRotationWeeks(2)
                vm.hoursFreeTextInput.text = "Mo-Fr 8-13 Uhr"
                vm.applyHoursFreeText(vm.hoursFreeTextInput.text)
                vm.setFormTextTargetWeek(1)
                vm.applyHoursFreeText("Mo-Do 13-19 Uhr, Sa 9-12 Uhr")
            } else {
                vm.hoursFreeTextInput.text = "Mo-Do 9-12 und 13-18 Uhr, Fr 9-12 Uhr"
                vm.applyHoursFreeText(vm.hoursFreeTextInput.text)
            }
            break
        case "pin":
            vm.pinInput.text = "480613"
            vm.pinConfirmInput.text = "4806"
            break
        }
    }
    function moveOn(vm) {
        if (vm.currentStep === "therapists" && vm.state.therapistCount > 0 && vm.currentStep !== page.step) {
            vm.therapistFirstNameInput.text = ""
            vm.next()
        } else if (vm.currentStep === "workingHours") {
            vm.advanceWorkingHours()
        } else {
            vm.next()
        }
    }
    Loader {
        id: holder
        anchors.fill: parent
        onLoaded: {
            const vm = item.vm
            for (let i = 0; i < 30 && vm.currentStep !== page.step; ++i) {
                if (page.answers) answer(vm)
                moveOn(vm)
            }
            if (page.answers) answer(vm)
            if (page.refused) refuse(vm)
        }
    }
    function refuse(vm) {
        if (vm.currentStep === "practice") {
            vm.zipInput.text = "7909A8"
            vm.phoneInput.text = "abc"
            vm.emailInput.text = "info@physio"
        } else if (vm.currentStep === "deadlines") {
            vm.dunningDaysInput.text = "-5"
            vm.dunningFeeInput.text = "-5x"
        }
    }
}
