import QtQuick
import QtQuick.Shapes
import Halvex

// The completeness card above the sections of a stored prescription: a ring with the filled share, the
// missing fields as chips that jump to their input, "Manuell vervollständigen" and "Rezept scannen".
// Once complete after being incomplete it shows green, waits 2 s outside edit mode, fades and collapses.
Item {
    id: root
    objectName: "completenessBanner"
    // The page (or anything with its completeness map, jumpToField and completeManually).
    property var model: null
    property var scanAction: null
    // Optional; without it "Manuell vervollständigen" jumps to the first missing field.
    property var completeManuallyAction: null
    // Tests replace the fade state (with its timers) by their own.
    property CompletenessBannerState fade: CompletenessBannerState {}

    readonly property var c: model ? model.completeness : ({})
    readonly property bool complete: !!c.complete
    readonly property bool editing: !!c.editing
    readonly property var chips: c.chips || []
    readonly property bool wide: width >= 700
    readonly property color accent: complete ? "#318843" : ThemeHelpers.error
    readonly property bool neverIncomplete: complete && !fade.hasBeenIncomplete
    readonly property bool hidden: !c.shown || neverIncomplete || fade.collapsed
    readonly property alias card: card

    width: parent ? parent.width : 0
    height: hidden ? 0 : card.height
    clip: fade.fadingOut || fade.collapsed
    property real cardOpacity: fade.fadingOut ? 0 : 1
    Behavior on cardOpacity {
        NumberAnimation {
            duration: 500
            easing.type: Easing.OutCubic
            onRunningChanged: if (!running && root.fade.fadingOut) root.fade.fadeFinished()
        }
    }
    Behavior on height {
        enabled: root.fade.fadingOut || root.fade.collapsed
        NumberAnimation { duration: 400; easing.type: Easing.InOutCubic }
    }

    function evaluate() { if (model && c.shown) fade.evaluate(!!c.complete, !!c.editing) }
    onCChanged: evaluate()
    Component.onCompleted: evaluate()

    function jump(chip) {
        if (chip.field === "scan" && typeof scanAction === "function") scanAction()
        else model.jumpToField(chip.field)
    }
    function completeManually() {
        if (typeof completeManuallyAction === "function") completeManuallyAction()
        else model.completeManually()
    }

    Section {
        id: card
        objectName: "completenessCard"
        visible: !root.hidden
        opacity: root.cardOpacity
        width: root.width
        padding: 16

        Column {
            width: parent.width
            spacing: 12

            Item {
                id: head
                width: parent.width
                height: Math.max(ring.height, texts.implicitHeight, root.wide ? actions.implicitHeight : 0)

                Item {
                    id: ring
                    objectName: "completenessRing"
                    width: 48
                    height: 48
                    anchors.verticalCenter: parent.verticalCenter
                    property real value: root.c.ringValue || 0
                    Behavior on value { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
                    Shape {
                        anchors.fill: parent
                        antialiasing: true
                        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                        layer.samples: 4
                        ShapePath {
                            strokeColor: ThemeHelpers.withAlpha(root.accent, 0.2)
                            strokeWidth: 6
                            fillColor: "transparent"
                            PathAngleArc { centerX: 24; centerY: 24; radiusX: 21; radiusY: 21; startAngle: -90; sweepAngle: 360 }
                        }
                        ShapePath {
                            strokeColor: root.accent
                            strokeWidth: 6
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc { centerX: 24; centerY: 24; radiusX: 21; radiusY: 21; startAngle: -90; sweepAngle: 360 * ring.value }
                        }
                    }
                    Icon {
                        visible: root.complete
                        anchors.centerIn: parent
                        codePoint: 0xE5CA
                        size: 22
                        color: "#318843"
                        font.bold: true
                    }
                    TextBodySmall {
                        objectName: "completenessPercent"
                        visible: !root.complete
                        anchors.centerIn: parent
                        font.bold: true
                        color: ThemeHelpers.onPrimary
                        text: root.c.percentText || ""
                    }
                }

                Column {
                    id: texts
                    anchors.left: ring.right
                    anchors.leftMargin: 16
                    anchors.right: root.wide ? actions.left : parent.right
                    anchors.rightMargin: root.wide ? 16 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Row {
                        spacing: 8
                        TextTitleMedium {
                            objectName: "completenessTitle"
                            color: ThemeHelpers.onPrimary
                            text: root.complete ? "Rezept vollständig" : "Rezept unvollständig"
                        }
                        Rectangle {
                            objectName: "completenessCount"
                            visible: !root.complete
                            anchors.verticalCenter: parent.verticalCenter
                            height: 20
                            width: Math.max(20, countText.implicitWidth + 10)
                            radius: 10
                            color: ThemeHelpers.error
                            TextBodySmall {
                                id: countText
                                anchors.centerIn: parent
                                color: "white"
                                font.bold: true
                                text: String(root.c.missingCount || 0)
                            }
                        }
                    }
                    TextBodyMedium {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                        text: root.complete ? "Alle wichtigen Felder sind ausgefüllt."
                                            : "Scanne das Rezept, um die fehlenden Daten automatisch zu übernehmen."
                    }
                }

                Row {
                    id: actions
                    visible: root.wide && !root.complete
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    ButtonOutlined {
                        objectName: "completeManuallyButton"
                        visible: !!root.c.offersManual
                        label: "Manuell vervollständigen"
                        icon: 0xE3C9
                        pressAction: () => root.completeManually()
                    }
                    ButtonPrimary {
                        objectName: "bannerScanButton"
                        label: "Rezept scannen"
                        icon: 0xE5FA
                        pressAction: () => { if (typeof root.scanAction === "function") root.scanAction() }
                    }
                }
            }

            Flow {
                objectName: "completenessChips"
                visible: !root.complete && root.chips.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.chips
                    StatusPill {
                        required property var modelData
                        objectName: "missingChip_" + modelData.field
                        label: modelData.label
                        icon: modelData.icon
                        color: "#C34A36"
                        tooltip: modelData.tooltip
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            acceptedButtons: Qt.LeftButton
                            onClicked: root.jump(parent.modelData)
                        }
                    }
                }
            }

            Row {
                objectName: "completenessActionsBelow"
                visible: !root.wide && !root.complete
                anchors.right: parent.right
                spacing: 8
                ButtonOutlined {
                    objectName: "completeManuallyButtonBelow"
                    visible: !!root.c.offersManual
                    label: "Manuell vervollständigen"
                    icon: 0xE3C9
                    pressAction: () => root.completeManually()
                }
                ButtonPrimary {
                    objectName: "bannerScanButtonBelow"
                    label: "Rezept scannen"
                    icon: 0xE5FA
                    pressAction: () => { if (typeof root.scanAction === "function") root.scanAction() }
                }
            }
        }
    }
}
