import QtQuick
import Halvex

// The settings of one planned prescription: a header with the plan's marker, label, open count and
// its move and switch buttons (only for a plan), then therapists, frequency, treatments, duration and
// number of appointments side by side in 1, 2, 4 or 5 columns by width. `bar` is one entry of the
// planner page's `bars`; every action is a function or null (then its control is left out).
Rectangle {
    id: root
    objectName: "finderPlanControlBar"
    property var bar: ({})
    property var activateAction: null
    property var moveUpAction: null
    property var moveDownAction: null
    property var switchAction: null
    // (therapistId, selected), (name), (treatmentId, selected), (minutes), (count)
    property var therapistToggled: null
    property var frequencyChanged: null
    property var treatmentToggled: null
    property var durationChanged: null
    property var amountChanged: null

    // The columns follow the bar's width; the fields share the width inside the padding.
    readonly property int columns: FinderCalendarRules.controlBarColumns(width)
    readonly property real fieldWidth: Math.max(0, Math.floor((width - 2 * padding - 8 * (columns - 1)) / columns))
    readonly property real padding: 12
    readonly property bool hasHeader: !!bar.hasPlan
    readonly property alias fields: fields

    radius: 24
    color: ThemeHelpers.primaryColor
    implicitHeight: content.implicitHeight + 2 * padding
    height: implicitHeight

    Column {
        id: content
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 8

        Item {
            id: header
            objectName: "controlBarHeader"
            visible: root.hasHeader
            width: parent.width
            height: visible ? 40 : 0
            MouseArea {
                objectName: "controlBarHeaderTap"
                anchors.fill: parent
                enabled: typeof root.activateAction === "function"
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.activateAction()
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                width: parent.width - buttons.width - 8
                Rectangle {
                    objectName: root.bar.active ? "activeMarker" : "inactiveMarker"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    radius: 6
                    color: root.bar.active ? ThemeHelpers.onPrimary : "transparent"
                    border.width: 2
                    border.color: ThemeHelpers.onPrimary
                }
                TextTitleSmall {
                    objectName: "controlBarHeaderLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 20 - (openPill.visible ? openPill.width + 8 : 0))
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ThemeHelpers.onPrimary
                    text: root.bar.headerLabel || ""
                }
                StatusPill {
                    id: openPill
                    objectName: "controlBarOpenPill"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: (root.bar.openLabel || "") !== ""
                    label: root.bar.openLabel || ""
                    color: ThemeHelpers.secondaryColor
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                TooltipDefault {
                    visible: typeof root.moveUpAction === "function"
                    message: "Dieses Rezept zuerst planen"
                    ButtonIcon {
                        objectName: "moveUpButton"
                        icon: 0xE5D8
                        color: ThemeHelpers.onPrimary
                        pressAction: root.moveUpAction
                    }
                }
                TooltipDefault {
                    visible: typeof root.moveDownAction === "function"
                    message: "Dieses Rezept später planen"
                    ButtonIcon {
                        objectName: "moveDownButton"
                        icon: 0xE5DB
                        color: ThemeHelpers.onPrimary
                        pressAction: root.moveDownAction
                    }
                }
                TooltipDefault {
                    visible: typeof root.switchAction === "function" && !!root.bar.canSwitch
                    message: root.bar.switchTooltip || ""
                    ButtonIcon {
                        objectName: "switchPrescriptionButton"
                        icon: 0xE8D4
                        color: ThemeHelpers.onPrimary
                        pressAction: root.switchAction
                    }
                }
            }
        }

        Flow {
            id: fields
            objectName: "controlBarFields"
            width: parent.width
            spacing: 8

            Item {
                objectName: "therapistField"
                visible: !!root.bar.showTherapistPicker
                width: root.fieldWidth
                height: 40
                EditableDropDownMultiSelect {
                    anchors.fill: parent
                    icon: root.bar.therapyIcon || 0xE7FD
                    summaryText: root.bar.therapistsLabel || ""
                    items: (root.bar.therapistOptions || []).map(t => t.id)
                    selectedValues: root.bar.selectedTherapistIds || []
                    itemLabel: id => {
                        const t = (root.bar.therapistOptions || []).find(o => o.id === id)
                        return t ? t.name : ""
                    }
                    toggleAction: (id, chosen) => { if (root.therapistToggled) root.therapistToggled(id, chosen) }
                }
            }
            Item {
                objectName: "frequencyField"
                visible: !!root.bar.showFrequency
                width: root.fieldWidth
                height: 40
                EditableDropDown {
                    anchors.fill: parent
                    icon: 0xE863
                    value: root.bar.frequency !== undefined && root.bar.frequency !== null ? root.bar.frequency : null
                    placeholder: "Frequenz"
                    items: (root.bar.frequencyOptions || []).map(f => f.value)
                    itemLabel: v => {
                        const f = (root.bar.frequencyOptions || []).find(o => o.value === v)
                        return f ? f.label : ""
                    }
                    changedAction: v => { if (root.frequencyChanged) root.frequencyChanged(v) }
                }
            }
            Item {
                objectName: "treatmentsField"
                width: root.fieldWidth
                height: 40
                EditableDropDownMultiSelect {
                    anchors.fill: parent
                    icon: 0xE3F3
                    summaryText: root.bar.treatmentsLabel || ""
                    items: (root.bar.treatmentOptions || []).map(t => t.id)
                    selectedValues: root.bar.selectedTreatmentIds || []
                    itemLabel: id => {
                        const t = (root.bar.treatmentOptions || []).find(o => o.id === id)
                        return t ? t.label : ""
                    }
                    toggleAction: (id, chosen) => { if (root.treatmentToggled) root.treatmentToggled(id, chosen) }
                }
            }
            Item {
                objectName: "durationField"
                width: root.fieldWidth
                height: 40
                EditableDropDown {
                    anchors.fill: parent
                    icon: 0xE425
                    value: root.bar.duration !== undefined && root.bar.duration !== null ? root.bar.duration : null
                    placeholder: "Dauer"
                    items: (root.bar.durationOptions || []).map(d => d.value)
                    itemLabel: v => {
                        const d = (root.bar.durationOptions || []).find(o => o.value === v)
                        return d ? d.label : ""
                    }
                    changedAction: v => { if (root.durationChanged) root.durationChanged(v) }
                }
            }
            Item {
                objectName: "amountField"
                width: root.fieldWidth
                height: 40
                EditableDropDown {
                    anchors.fill: parent
                    icon: 0xE8EF
                    value: root.bar.amount !== undefined && root.bar.amount !== null ? root.bar.amount : null
                    placeholder: "Anzahl Termine"
                    items: (root.bar.amountOptions || []).map(a => a.value)
                    itemLabel: v => {
                        const a = (root.bar.amountOptions || []).find(o => o.value === v)
                        return a ? a.label : ""
                    }
                    changedAction: v => { if (root.amountChanged) root.amountChanged(v) }
                }
            }
        }
    }
}
