import QtQuick
import Halvex

// Reject (left) and accept of one proposed value, 8 apart.
Row {
    id: root
    property var acceptAction: null
    property var rejectAction: null
    spacing: 8

    ProposalDecisionButton {
        objectName: "proposalReject"
        icon: 0xE5CD  // close
        color: ThemeHelpers.error
        pressAction: root.rejectAction
    }
    ProposalDecisionButton {
        objectName: "proposalAccept"
        icon: 0xE668  // done
        color: "#2E7D32"
        pressAction: root.acceptAction
    }
}
