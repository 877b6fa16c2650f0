import QtQuick
import Halvex

Pad { padLeft: 24; padTop: 0; padRight: 24; padBottom: 0 }
