import QtQuick
import Halvex

// Holds the root view and builds it again from scratch on every change of appRebirthRequest, under
// the key "app-rebirth-" + the counter: a new router, new overlays and screens; services stay.
// A focus scope, so that the root view inside holds the keyboard focus it is given.
FocusScope {
    id: rebirth
    objectName: "appRebirth"
    property Component child: null
    readonly property string key: "app-rebirth-" + AppValues.appRebirthRequest
    readonly property Item item: loader.item

    onKeyChanged: {
        loader.active = false
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: rebirth.child
    }
}
