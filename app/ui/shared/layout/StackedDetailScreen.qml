import QtQuick
import Halvex

// The base of detail pages bound to a view model: builds the page with `detailBuilder` inside a focus
// area that takes the keyboard focus when the page opens. Escape (pressed, not repeated) first asks
// `escapeHandled()` (false unless a page overrides it, such as a form with unsaved changes); unless it
// answers true the page is popped when its stack allows it. The key is consumed either way. Other
// keys go to `keyHandled(event)`.
FocusScope {
    id: root
    property var viewModel: null
    property Component detailBuilder: null
    // The page is built once this turns true (a page whose values come with its opened view model
    // builds once with them rather than first empty).
    property bool buildReady: true
    // Made ahead of its route (see PagePreparer): the page is built at once, before its values, and is
    // opened later, taking the focus then.
    property bool readyAhead: false
    // The stack to pop (anything with depth and pop()); the router when none.
    property var navigator: null
    readonly property Item page: loader.item

    function escapeHandled() { return false }
    // Any other key pressed (not repeated) that reached the page; true when the page took it.
    function keyHandled(event) { return false }

    function popPage() {
        if (navigator) {
            if (navigator.depth === undefined || navigator.depth > 1) navigator.pop()
            return
        }
        for (let p = root.parent; p; p = p.parent) {
            if (typeof p.back === "function") {
                p.back()
                return
            }
            if (p.depth !== undefined && typeof p.pop === "function") {
                if (p.depth > 1) p.pop()
                return
            }
        }
        Navigation.popOnce(root)
    }

    focus: true
    Component.onCompleted: if (!readyAhead) forceActiveFocus()
    Keys.onPressed: event => {
        if (event.isAutoRepeat) return
        if (event.key !== Qt.Key_Escape) {
            if (root.keyHandled(event)) event.accepted = true
            return
        }
        event.accepted = true
        if (!root.escapeHandled()) root.popPage()
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: root.buildReady || root.readyAhead
        sourceComponent: root.detailBuilder
    }
}
