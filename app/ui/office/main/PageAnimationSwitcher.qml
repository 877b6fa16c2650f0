import QtQuick
import Halvex

// Shows the page at activeIndex and animates each change: in 300 ms, along an ease-in-out curve, the
// new page slides in from +direction and the old one out towards −direction, horizontally in
// portrait and vertically in landscape; during the switch both are stacked.
Item {
    id: root
    property int activeIndex: 0
    // +1 or −1: the direction of the last change.
    property int direction: 1
    // One component per page; each page is given its pageIndex.
    property list<Component> pages
    readonly property bool portrait: height > width
    readonly property Item currentPage: d.current
    readonly property bool switching: slide.running

    clip: true

    QtObject {
        id: d
        property Item current: null
        property Item leaving: null
    }

    function pageFor(index) {
        if (index < 0 || index >= pages.length) return null
        return pages[index].createObject(root, { width: root.width, height: root.height, pageIndex: index })
    }

    onWidthChanged: {
        if (d.current) d.current.width = width
        if (d.leaving) d.leaving.width = width
    }
    onHeightChanged: {
        if (d.current) d.current.height = height
        if (d.leaving) d.leaving.height = height
    }

    Component.onCompleted: d.current = pageFor(activeIndex)

    onActiveIndexChanged: {
        slide.complete()
        const next = pageFor(activeIndex)
        if (!next) return
        d.leaving = d.current
        d.current = next
        const dir = direction >= 0 ? 1 : -1
        const prop = portrait ? "x" : "y"
        const size = portrait ? width : height
        enter.target = next
        enter.property = prop
        enter.from = dir * size
        leave.target = d.leaving
        leave.property = prop
        leave.to = -dir * size
        next[prop] = dir * size
        slide.start()
    }

    ParallelAnimation {
        id: slide
        NumberAnimation { id: enter; to: 0; duration: 300; easing.type: Easing.InOutQuad }
        NumberAnimation { id: leave; from: 0; duration: 300; easing.type: Easing.InOutQuad }
        onFinished: {
            if (d.leaving) d.leaving.destroy()
            d.leaving = null
        }
    }
}
