import QtQuick

// The therapist-day moves on the arrow keys: left to the previous appointment, right to the next one.
// Only presses count (the page's key handler drops repeats); while a text field has the focus no key
// is taken, so the arrows move its cursor. An arrow is taken even without a neighbour; every other
// key goes on (Escape closes the page).
QtObject {
    id: root
    property bool enabled: true
    // {id, appointment} or null.
    property var previous: null
    property var next: null
    // function(target, forward).
    property var navigateAction: null

    // Whether the item with the focus is a text input or lies inside one.
    function inTextField(item) {
        for (let p = item; p; p = p.parent)
            if (p.cursorPosition !== undefined && p.selectByMouse !== undefined) return true
        return false
    }

    // True when the key was taken.
    function handle(event, focusItem) {
        if (!enabled || event.isAutoRepeat) return false
        if (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right) return false
        if (inTextField(focusItem)) return false
        const forward = event.key === Qt.Key_Right
        const target = forward ? next : previous
        if (target && typeof navigateAction === "function") navigateAction(target, forward)
        return true
    }
}
