import QtQuick
import Halvex

// The back button (left chevron, mirrored for right-to-left layouts). Without pressAction it goes
// back once in the nearest router: an ancestor with popOnce(), else the nearest StackView.
ButtonIcon {
    id: root
    icon: Icons.ChevronLeft
    mirrored: LayoutMirroring.enabled
    color: ThemeHelpers.onSecondary
    pressAction: goBack

    function goBack() {
        for (let p = root.parent; p; p = p.parent) {
            if (typeof p.popOnce === "function") {
                p.popOnce()
                return
            }
            if (p.depth !== undefined && typeof p.pop === "function") {
                p.pop()
                return
            }
        }
    }
}
