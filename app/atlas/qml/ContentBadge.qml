import QtQuick
import Veltrisa.App

// A small rounded label: the caution look for schematic or missing shapes.
Rectangle {
    id: badge
    property alias text: label.text
    property bool caution: false
    property color background: caution ? "#FFF4CC" : "#E4EAF5"
    property color foreground: caution ? "#4A3A00" : "#142A52"
    radius: 8
    color: background
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 13
        font.family: Theme.fontFamily
        color: badge.foreground
    }
}
