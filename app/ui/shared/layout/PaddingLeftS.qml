import QtQuick
import Halvex

Pad { padLeft: 8; padTop: 0; padRight: 0; padBottom: 0 }
