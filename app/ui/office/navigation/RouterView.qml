import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The root stack of the router: shows the pages the router adds, cuts and clears. Pages receive
// routeName, argsText, entryId and router. back() goes back one step unless the top page refuses
// (a page may offer canLeave()).
StackView {
    id: stack
    objectName: "routerView"
    property AppRouter router: null

    Component.onCompleted: if (router) router.navigator = stack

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
            stack.push(page, properties)
        }
        function onPoppedTo(depth) {
            const target = stack.get(depth - 1, StackView.DontLoad)
            if (target) stack.pop(target)
        }
        function onCleared() {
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
