import QtQuick
import Halvex

// "Einzugsgebiet der Praxis": the selection's patients as heat over the offline map of Germany, with the
// practice marked; the no-data view while no patient of the selection has a place. A new practice
// location builds a new map, centred on it at zoom 10; every other change keeps the camera.
Item {
    id: root
    objectName: "catchmentMapSection"
    // {points, hasPoints, latitude, longitude, mapKey, heatKey} as the view model gives it.
    property var map: ({ points: [], hasPoints: false, latitude: 48.775845, longitude: 9.182932, mapKey: "", heatKey: "" })
    readonly property Item mapView: mapLoader.item
    readonly property string mapKey: map.mapKey || ""

    implicitHeight: map.hasPoints ? card.height : empty.height

    onMapKeyChanged: {
        if (!mapLoader.active) return
        mapLoader.active = false
        mapLoader.active = Qt.binding(() => root.map.hasPoints === true)
    }

    Section {
        id: empty
        objectName: "catchmentMapEmpty"
        visible: !root.map.hasPoints
        width: root.width
        title: "Einzugsgebiet der Praxis"
        subtitle: "Patienten nach Region"
        icon: 0xE55B
        padding: 16
        StatisticsNoData { height: 404 }
    }

    Section {
        id: card
        objectName: "catchmentMapCard"
        visible: root.map.hasPoints === true
        width: root.width
        blurred: false
        Item {
            width: parent.width
            height: 462
            Loader {
                id: mapLoader
                anchors.fill: parent
                active: root.map.hasPoints === true
                sourceComponent: CatchmentMapView {
                    objectName: "catchmentMap"
                    practiceLatitude: root.map.latitude
                    practiceLongitude: root.map.longitude
                    points: root.map.points
                    heatKey: root.map.heatKey
                    cornerRadius: 32
                    markerColor: ThemeHelpers.primaryColor
                    markerIcon: 0xE548
                }
            }
            CatchmentMapOverlayHeader {
                x: 12
                y: 12
                backdrop: mapLoader.item
            }
        }
    }
}
