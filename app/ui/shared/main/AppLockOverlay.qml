import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// Shows its child and, over it while the device is locked, the lock screen or the questionnaire lock
// (fading in, and opening from the centre when unlocked), the PIN prompt of the tapped person, and the
// PIN set-up of an account without PIN. Keys are kept from the child while locked (the model's
// application-wide filter); every key and pointer event counts as activity.
Item {
    id: root
    default property alias content: holder.data
    property AppLockOverlayModel model: AppLockOverlayModel {}
    readonly property bool locked: model.locked
    readonly property bool layerShown: model.locked || unlockAnimation.running || v > 0
    property real v: model.locked ? 1 : 0

    // "Stattdessen ausloggen"; the coordinator connects it to the session's logout.
    signal logoutRequested()
    Connections {
        target: root.model
        function onLogoutRequested() { root.logoutRequested() }
    }

    Component.onCompleted: model.lockLayer = cover
    onModelChanged: {
        lockView.load()
        prompt.load()
    }

    Item {
        id: holder
        anchors.fill: parent
        // The software renderer draws no blur: there the application is not drawn while the lock
        // screen covers it fully (it keeps its focus and state).
        opacity: root.locked && root.layerOpacity >= 1 && GraphicsInfo.api === GraphicsInfo.Software ? 0 : 1
    }

    onLockedChanged: {
        if (locked) {
            unlockAnimation.stop()
            lockAnimation.restart()
        } else {
            lockAnimation.stop()
            unlockAnimation.restart()
        }
    }
    NumberAnimation { id: lockAnimation; target: root; property: "v"; from: 0; to: 1; duration: 420 }
    NumberAnimation { id: unlockAnimation; target: root; property: "v"; from: 1; to: 0; duration: 820 }

    function easeOutCubic(x) { return 1 - Math.pow(1 - x, 3) }
    function easeOutQuart(x) { return 1 - Math.pow(1 - x, 4) }
    function easeInCubic(x) { return x * x * x }
    readonly property real t: easeOutQuart(1 - v)
    readonly property real layerOpacity: Math.max(0, Math.min(1, locked ? easeOutCubic(v)
        : 1 - easeInCubic(Math.max(0, Math.min(1, (t - 0.42) / 0.58)))))
    readonly property real layerScale: locked ? 1.02 - 0.02 * easeOutCubic(v) : 1.0 - 0.012 * easeOutCubic(t)

    // What takes keys while the device is locked.
    Item {
        id: cover
        anchors.fill: parent
    Item {
        id: lockLayer
        objectName: "appLockLayer"
        anchors.fill: parent
        visible: root.layerShown
        opacity: root.layerOpacity
        scale: root.layerScale
        // The application behind, blurred.
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            sourceItem: holder
            live: root.layerShown
            visible: false
        }
        FastBlur {
            anchors.fill: parent
            source: behind
            radius: 24
        }
        // The software renderer draws no blur: there an opaque surface hides the application.
        Rectangle {
            anchors.fill: parent
            visible: GraphicsInfo.api === GraphicsInfo.Software
            color: ThemeHelpers.primaryColor
        }
        // Takes every pointer event while locked.
        MouseArea {
            anchors.fill: parent
            enabled: root.locked
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        // The lock views are made while the layer shows, from its first frame with an opacity above 0
        // on (a start covers the device until its account is known, fading in from 0: the start's
        // first frame does not show them), and load by address: their types stay off the start's loading.
        Loader {
            id: lockView
            anchors.fill: parent
            active: root.layerShown && root.layerOpacity > 0
            enabled: root.locked
            readonly property string view: root.model.questionnaireLock ? "../lock/QuestionnaireLockView.qml"
                                                                         : "../lock/LockScreen.qml"
            function load() { setSource(view, { model: root.model }) }
            onViewChanged: load()
            Component.onCompleted: load()
        }
        // While unlocking the layer opens from the centre outwards.
        layer.enabled: !root.locked && root.t > 0
        layer.effect: OpacityMask { maskSource: maskTexture }

        Loader {
            id: prompt
            anchors.fill: parent
            active: root.model.promptOpen && root.locked
            function load() { setSource("../lock/LockPinPrompt.qml", { model: root.model }) }
            Component.onCompleted: load()
        }
    }
    RadialGradient {
        id: maskGradient
        width: lockLayer.width
        height: lockLayer.height
        visible: false
        horizontalRadius: Math.min(width, height) * (0.12 + 1.23 * root.t)
        verticalRadius: horizontalRadius
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.28; color: "transparent" }
            GradientStop { position: 0.78; color: "white" }
            GradientStop { position: 1.0; color: "white" }
        }
    }
    ShaderEffectSource {
        id: maskTexture
        sourceItem: maskGradient
        live: lockLayer.layer.enabled
        hideSource: true
        visible: false
    }

    }
}
