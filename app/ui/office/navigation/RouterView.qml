import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The root stack of the router: shows the pages the router adds, cuts and clears. Pages receive
// routeName, argsText, entryId and router. back() goes back one step unless the top page refuses
// (a page may offer canLeave()). The pages of the routes that opt in are made ahead while the stack is
// still (PagePreparer); such a route shows its ready page and opens it with the route's properties
// while its transition starts.
StackView {
    id: stack
    objectName: "routerView"
    property AppRouter router: null

    Component.onCompleted: if (router) router.navigator = stack
    // Every page made ahead is ready (tools wait for it before they measure).
    readonly property bool pagesPrepared: preparer.ready

    PagePreparer {
        id: preparer
        router: stack.router
        visible: false
        width: stack.width
        height: stack.height
    }
    // Keeps the hidden pages' nodes in the window's scene (the toolkit leaves hidden items out of it
    // unless an effect uses them), held there at opacity zero, so that the preparer can draw them once.
    // It is hidden and draws nothing itself.
    ShaderEffectSource {
        sourceItem: preparer
        visible: false
        live: false
        width: 0
        height: 0
        textureSize: Qt.size(1, 1)
    }
    // Idle: half a second without a change of the stack.
    Timer {
        id: idle
        interval: 500
        running: true
        onTriggered: {
            if (stack.busy) restart()
            else preparer.prepare()
        }
    }
    onBusyChanged: idle.restart()

    // The back button's default action: one plain pop.
    function popOnce() {
        if (router) router.pop()
    }

    function back() {
        if (!router || !router.canPop) return false
        const top = stack.currentItem
        if (top && typeof top.canLeave === "function" && !top.canLeave()) return true
        router.pop()
        return true
    }

    Connections {
        target: stack.router
        function onPagePushed(entryId, routeName, page, properties) {
            idle.restart()
            const ready = preparer.take(routeName)
            if (!ready) {
                stack.push(page, properties)
                return
            }
            stack.push(ready, properties)
            preparer.open(ready)
        }
        function onPoppedTo(depth) {
            idle.restart()
            for (let i = stack.depth - 1; i >= depth; --i) preparer.leaving(stack.get(i, StackView.DontLoad))
            const target = stack.get(depth - 1, StackView.DontLoad)
            if (target) stack.pop(target)
        }
        function onCleared() {
            idle.restart()
            for (let i = 0; i < stack.depth; ++i) preparer.leaving(stack.get(i, StackView.DontLoad))
            stack.clear(StackView.Immediate)
        }
    }

    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "y"; from: 24; to: 0; duration: 200; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 200 }
    }
    popEnter: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 200 }
    }
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
        NumberAnimation { property: "y"; from: 0; to: 24; duration: 200; easing.type: Easing.InCubic }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
