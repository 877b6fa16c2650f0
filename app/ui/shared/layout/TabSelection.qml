import QtQml
import Halvex

// The selection of a tabbed view: how many tabs, the selected one, and whether a change is still
// animating. `key` identifies it: a new key starts a fresh selection at the initial index.
QtObject {
    id: root
    property int count: 0
    property int initialIndex: 0
    property var key: undefined
    // The tab the user chose (−1 until then); the initial one before.
    property int chosen: -1
    readonly property int index: LayoutRules.clamp(chosen >= 0 ? chosen : initialIndex, count)
    property bool animating: false
    readonly property bool isTabSelection: true

    // A binding re-evaluated to an equal key (a page's values rebuilt) keeps the chosen tab.
    property var _lastKey: undefined
    onKeyChanged: {
        if (key === _lastKey) return
        _lastKey = key
        reset()
    }
    function reset() { chosen = -1 }
    function select(i) { chosen = LayoutRules.clamp(i, count) }
}
