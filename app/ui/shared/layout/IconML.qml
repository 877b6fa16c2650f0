import QtQuick

VamorIcon { size: 20 }
