import QtQuick
import Halvex

// The planner's settings above the weeks: the skipped-prescription banner, the availability line with
// its running border while the suggestions load, one control bar per plan and the pairing switch.
// `page` is the planner screen (its model and values).
Column {
    id: root
    objectName: "plannerControls"
    required property Item page
    readonly property var values: page.pageValues
    readonly property var model: page.model

    spacing: 0

    SkippedPrescriptionBanner {
        objectName: "skippedPrescriptionBanner"
        visible: !!(root.values.banner && root.values.banner.shown)
        width: root.width
        text: root.values.banner ? root.values.banner.text : ""
        dismissAction: () => root.model.dismissBanner()
    }
    Item { width: 1; height: 8; visible: !!(root.values.banner && root.values.banner.shown) }

    Item {
        id: availability
        objectName: "availabilityLine"
        width: root.width
        height: field.height
        readonly property bool loading: !!root.values.loading
        AvailabilityRunningBorder {
            anchors.fill: parent
            anchors.margins: -2
            running: availability.loading
        }
        EditableTextField {
            id: field
            objectName: "availabilityField"
            width: parent.width
            icon: 0xE916
            hint: "Verfügbarkeit (z. B. Jeden Mittwoch und Freitag ab 17 Uhr)"
            controller: root.model.availabilityController
            editWhenEmpty: true
            saving: availability.loading
            submitAction: text => root.model.submitAvailability()
        }
    }
    Item { width: 1; height: 8 }

    Column {
        objectName: "controlBars"
        width: root.width
        spacing: 8
        Repeater {
            model: root.values.bars || []
            delegate: FinderPlanControlBar {
                required property var modelData
                required property int index
                width: root.width
                bar: modelData
                activateAction: modelData.canActivate ? () => root.model.activateBar(index) : null
                moveUpAction: modelData.canMoveUp ? () => root.model.moveBar(index, -1) : null
                moveDownAction: modelData.canMoveDown ? () => root.model.moveBar(index, 1) : null
                switchAction: modelData.canSwitch ? () => root.page.openSwitchDialog(index) : null
                therapistToggled: (id, selected) => root.model.toggleTherapist(index, id, selected)
                frequencyChanged: name => root.model.selectFrequency(index, name)
                treatmentToggled: (id, selected) => root.model.selectTreatment(index, id, selected)
                durationChanged: minutes => root.model.selectDuration(index, minutes)
                amountChanged: n => root.model.selectAmount(index, n)
            }
        }
    }

    Item { width: 1; height: 8; visible: pairing.visible }
    Row {
        id: pairing
        objectName: "pairingSwitch"
        visible: !!root.values.showPairing
        spacing: 8
        CheckboxDefault {
            objectName: "pairingCheckbox"
            anchors.verticalCenter: parent.verticalCenter
            value: !!root.values.pairAppointments
            changedAction: v => root.model.setPairAppointments(v)
        }
        TextBodyMedium {
            objectName: "pairingLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: "Termine hintereinander"
            color: ThemeHelpers.onSecondary
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.togglePairAppointments()
            }
        }
    }
    Item { width: 1; height: 16 }
}
