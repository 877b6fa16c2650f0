import QtQuick
import Halvex

// Holds the one-time hints back while `active`: a blocking overlay puts one beside itself, so that no
// hint waits under it or lies above it.
QtObject {
    id: blocker
    property bool active: false
    property bool _held: false

    function _sync() {
        if (active && !_held) {
            _held = true
            OneTimeHints.block()
        } else if (!active && _held) {
            _held = false
            OneTimeHints.release()
        }
    }
    onActiveChanged: _sync()
    Component.onCompleted: _sync()
    Component.onDestruction: if (_held) OneTimeHints.release()
}
