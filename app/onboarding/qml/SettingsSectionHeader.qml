import QtQuick
import Veltrisa.App

Text {
    property string label
    text: label.toUpperCase()
    color: "#5A6178"
    font.family: Theme.fontFamily
    font.pointSize: 11.5 * 0.75
    font.weight: 700
    font.letterSpacing: 0.7
    leftPadding: 4
    rightPadding: 4
    topPadding: 10
    bottomPadding: 8
}
