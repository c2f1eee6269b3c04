import QtQuick
import Veltrisa.App

Rectangle {
    property string text
    color: "#F7F5F0"
    border.width: 1
    border.color: "#E3DFD6"
    radius: 10
    implicitHeight: label.implicitHeight + 20
    implicitWidth: 320
    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        text: parent.text
        font.family: "monospace"
        font.pointSize: 12.5 * 0.75
        color: "#4A535E"
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 4
        elide: Text.ElideRight
    }
}
