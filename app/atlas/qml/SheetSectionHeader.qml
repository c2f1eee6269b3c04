import QtQuick
import Veltrisa.App

// The heading of a section of an atlas sheet.
Text {
    font.pixelSize: 13
    font.weight: Font.Bold
    font.family: Theme.fontFamily
    color: "#4A535E"
    wrapMode: Text.Wrap
}
