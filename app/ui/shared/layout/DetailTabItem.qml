import QtQml

// One tab of a detail page: label, icon and an optional badge ({tone, count, hint}) on the icon.
QtObject {
    property string label: ""
    property int icon: 0
    property var badge: null
}
