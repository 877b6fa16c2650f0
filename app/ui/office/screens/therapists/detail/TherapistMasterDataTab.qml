import QtQuick
import Halvex

// The tab "Stammdaten": master data, roles, colour and, for an admin, the administration, in a masonry
// grid of three columns from 1100 logical pixels of width, two from 700, else one. validate() checks the
// master data.
Item {
    id: root
    objectName: "therapistMasterDataTab"
    property var host: null
    readonly property var values: host ? host.pageValues : ({})
    readonly property int columns: width >= 1100 ? 3 : width >= 700 ? 2 : 1
    readonly property alias grid: grid

    implicitHeight: grid.height
    height: grid.height

    function validate() { return mainData.validate() }

    SectionMasonry {
        id: grid
        objectName: "therapistSectionGrid"
        width: parent.width
        columns: root.columns

        TherapistMainData {
            id: mainData
            objectName: "therapistMainData"
            host: root.host
        }
        TherapistRolesSection {
            objectName: "therapistRolesSection"
            roles: root.values.roles || []
            editMode: !!root.values.editMode
            mayEdit: !!root.values.isAdmin
            toggleAction: (role, on) => root.host.vm.setRole(role, on)
        }
        TherapistColorSection {
            objectName: "therapistColorSection"
            entry: root.values.color || ({})
            changeAction: root.values.isAdmin ? (() => root.host.openColorPicker()) : null
        }
        TherapistAdminSection {
            objectName: "therapistAdminSection"
            visible: !!root.values.isAdmin
            host: root.host
        }
    }
}
