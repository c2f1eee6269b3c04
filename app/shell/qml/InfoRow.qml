import QtQuick
import Veltrisa.App

// A label over a value, with a rule under every row but the last.
Item {
    id: row
    property string label
    property string value
    property bool last: false
    implicitHeight: column.implicitHeight + 24
    implicitWidth: column.implicitWidth

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: row.label.toUpperCase()
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: 700
            font.letterSpacing: 0.6
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: row.value
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            lineHeight: 1.4
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        objectName: "infoRowRule"
        visible: !row.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#EEEAE2"
    }
}
