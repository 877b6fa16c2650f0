import QtQuick
import Halvex

// Stands in for a view that failed to build; its button asks the start-up for a rebirth of the whole
// view tree (the start-up sends the crash message).
BuildErrorSurface {
    id: surface
    objectName: "buildErrorView"
    property var startupObject: typeof startup !== "undefined" ? startup : null
    onReloadRequested: if (startupObject && startupObject.requestRebirth) startupObject.requestRebirth()
}
