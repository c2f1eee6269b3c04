import QtQuick
import Veltrisa.App

// A heading of the course picker (suggested for you, other courses), in capitals.
Text {
    topPadding: 2
    bottomPadding: 8
    color: "#4A535E"
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: 700
    Accessible.role: Accessible.Heading
    Accessible.name: text
    horizontalAlignment: Text.AlignLeft
}
