import QtQuick

VamorIcon { size: 24 }
