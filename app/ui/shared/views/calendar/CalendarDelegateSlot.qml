import QtQuick

// Holds one object of a host's delegate component, created with the given initial properties and as
// wide as the slot (and as high, with fillHeight); rebuild() makes it anew. The optional properties are
// set only on an object that has them.
Item {
    id: slot
    property Component component: null
    property var props: ({})
    property var optionalProps: ({})
    property bool fillHeight: true
    property Item object: null

    function rebuild() {
        if (object) {
            object.visible = false
            object.destroy()
            object = null
        }
        if (!component) return
        object = component.createObject(slot, props)
        if (!object) return
        for (const key in optionalProps)
            if (key in object) object[key] = optionalProps[key]
        object.width = Qt.binding(() => slot.width)
        if (fillHeight) object.height = Qt.binding(() => slot.height)
    }

    property bool _ready: false

    implicitHeight: object ? object.implicitHeight : 0
    Component.onCompleted: {
        _ready = true
        rebuild()
    }
    // A later component; the first one is built on completion.
    onComponentChanged: if (_ready) rebuild()
}
