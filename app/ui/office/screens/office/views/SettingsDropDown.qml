import QtQuick
import Halvex

// One in-place drop-down of the practice settings: the current choice's text (the title while no
// choice is current); every tapped choice, the current one too, goes to changedAction with its value.
Item {
    id: root
    property string title: ""
    property int icon: 0
    // {value, label} in display order (OfficeSettingsChoices).
    property var choices: []
    // The value of the current choice; one that is not among the choices shows the title.
    property var current: null
    // function(value).
    property var changedAction: null

    readonly property var currentChoice: {
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].value === current) return choices[i]
        return null
    }
    readonly property alias dropDown: box

    width: 280
    height: 48

    EditableDropDown {
        id: box
        objectName: "settingsDropDown"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        icon: root.icon
        placeholder: root.title
        items: root.choices
        value: root.currentChoice
        itemLabel: c => c ? c.label : ""
        changedAction: c => { if (typeof root.changedAction === "function") root.changedAction(c.value) }
    }
}
