import QtQuick

// Reports the selected tab of the enclosing tab selection (or `selection` when given) once the
// change has settled, never while its animation runs. It shows its child unchanged.
Item {
    id: root
    property var selection: null
    signal tabChanged(int index)
    default property alias content: holder.data

    readonly property var watched: selection ? selection : findSelection(parent)
    property int lastReported: -1
    property var lastSelection: null

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function findSelection(p) {
        for (let q = p; q; q = q.parent)
            if (q.tabSelection && q.tabSelection.isTabSelection) return q.tabSelection
        return null
    }
    onWatchedChanged: {
        lastSelection = watched
        lastReported = watched ? watched.index : -1
    }
    function check() {
        if (!watched || watched.animating) return
        if (watched.index === lastReported) return
        lastReported = watched.index
        tabChanged(watched.index)
    }
    Connections {
        target: root.watched
        function onIndexChanged() { root.check() }
        function onAnimatingChanged() { root.check() }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
