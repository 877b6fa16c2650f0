import QtQuick
import Halvex

// The first-run wizard of a new practice (welcome, privacy and set-up), moved on to `step`.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property string step: "welcome"
    property bool privacyOnly: false

    function show() {
        holder.sourceComponent = null
        holder.sourceComponent = privacyOnly ? privacyRun : fullRun
    }
    onStepChanged: show()
    onPrivacyOnlyChanged: show()
    Component.onCompleted: show()

    Component {
        id: fullRun
        OnboardingScreen { showWelcome: true; showPrivacy: true; setupNeeded: true }
    }
    Component {
        id: privacyRun
        OnboardingScreen { showPrivacy: true }
    }
    Loader {
        id: holder
        anchors.fill: parent
        onLoaded: {
            const vm = item.vm
            for (let i = 0; i < 20 && vm.currentStep !== page.step; ++i) vm.next()
        }
    }
}
