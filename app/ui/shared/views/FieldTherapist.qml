import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import QtQuick.Layouts
import Halvex

// Choose a therapist from a list that drops down under the field, each as the pill in the
// therapist's colour. With autoOpen the list opens by itself once after the first frame (and again
// whenever autoOpen turns on); autoOpenedAction runs first so the owner can clear its request.
// `value` and `therapists` hold therapist choices (TherapistChoice::listOf, SelectionRules.therapist).
Item {
    id: root
    objectName: "fieldTherapist"

    property var value: null
    property var therapists: []
    // function(therapist).
    property var changedAction: null
    property bool readMode: false
    property bool autoOpen: false
    // function(), called before an automatic opening.
    property var autoOpenedAction: null

    readonly property string label: "Therapeut"
    readonly property bool hasValue: value !== null && value !== undefined
    readonly property string nameText: hasValue ? value.name : ""
    readonly property bool pickerOpen: picker.opened
    readonly property alias picker: picker
    readonly property alias underline: underlineRect

    activeFocusOnTab: !readMode
    implicitWidth: 280
    implicitHeight: readMode ? readColumn.implicitHeight : editBox.implicitHeight

    // Opens the list under the field; a field that has no size yet opens nothing.
    function showTherapistPicker() {
        if (readMode || width <= 0 || height <= 0 || !root.Window.window) return false
        const overlay = picker.parent
        const p = root.mapToItem(overlay, 0, 0)
        picker.x = p.x
        picker.y = p.y + root.height + 4
        picker.width = root.width
        picker.open()
        return true
    }
    function _maybeAutoOpen() {
        if (!autoOpen || readMode) return
        Qt.callLater(function() {
            if (!root || !root.autoOpen || root.readMode) return
            if (typeof root.autoOpenedAction === "function") root.autoOpenedAction()
            root.showTherapistPicker()
        })
    }
    function _choose(t) {
        picker.close()
        if (typeof changedAction === "function") changedAction(t)
    }
    Component.onCompleted: _maybeAutoOpen()
    onAutoOpenChanged: if (autoOpen) _maybeAutoOpen()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Down) {
            showTherapistPicker()
            event.accepted = true
        }
    }

    Item {
        id: editBox
        visible: !root.readMode
        width: parent.width
        implicitHeight: 18 + 32 + 6
        readonly property bool floating: root.hasValue || root.activeFocus || root.pickerOpen
        RequiredFieldLabel {
            objectName: "fieldLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: editBox.floating ? 12 : 16
            color: editBox.floating ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
            y: editBox.floating ? 0 : 18 + (32 - height) / 2
        }
        TextBodyLarge {
            objectName: "valueText"
            y: 18
            height: 32
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.rightMargin: 8
            text: root.nameText
            color: ThemeHelpers.onPrimaryContainer
            verticalAlignment: Text.AlignVCenter
            maxLines: 1
        }
        Icon {
            id: arrow
            y: 18 + 4
            anchors.right: parent.right
            codePoint: FormIcons.ArrowDropDown
            size: 24
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
        }
        Rectangle {
            id: underlineRect
            objectName: "underline"
            readonly property bool focused: root.activeFocus || root.pickerOpen
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: focused ? 2 : 1
            color: focused ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor
        }
        MouseArea {
            objectName: "tapArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.showTherapistPicker()
        }
    }

    ColumnLayout {
        id: readColumn
        visible: root.readMode
        width: parent.width
        spacing: 2
        RequiredFieldLabel {
            objectName: "readLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: 12
            color: ThemeHelpers.onSurface
            opacity: 0.7
        }
        TextBodyLarge {
            objectName: "readValue"
            Layout.fillWidth: true
            text: root.hasValue && root.nameText !== "" ? root.nameText : "-"
            color: ThemeHelpers.onSurface
        }
    }

    Popup {
        id: picker
        objectName: "therapistPicker"
        parent: Overlay.overlay
        modal: true
        dim: false
        focus: true
        padding: 0
        topPadding: 8
        bottomPadding: 8
        height: Math.min(implicitHeight, 400)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: ThemeHelpers.secondaryColor
            radius: 32
            border.color: ThemeHelpers.withAlpha("black", 0.12)
            border.width: 1
        }
        contentItem: ListView {
            objectName: "therapistList"
            implicitHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.therapists
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                objectName: "therapistRow_" + index
                width: ListView.view.width
                height: 44
                Rectangle {
                    anchors.fill: parent
                    color: entryMouse.containsMouse ? ThemeHelpers.withAlpha("white", 0.12) : "transparent"
                }
                TherapistView {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    therapist: entry.modelData
                }
                MouseArea {
                    id: entryMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root._choose(root.therapists[entry.index])
                }
            }
        }
    }
}
