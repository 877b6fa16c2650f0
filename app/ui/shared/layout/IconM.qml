import QtQuick

VamorIcon { size: 16 }
