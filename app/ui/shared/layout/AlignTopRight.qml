import QtQuick

AlignBox { alignment: Qt.AlignTop | Qt.AlignRight }
