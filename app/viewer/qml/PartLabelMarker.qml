import QtQuick
import Veltrisa.App

// A dot at a projected point with an optional label chip beside it.
Item {
    id: marker
    property string label
    property bool dimmed: false
    property bool showLabel: true
    property bool labelOnLeft: false
    property bool selected: false
    property color dotColor: "#4A3A00"
    signal tapped()
    width: 32
    height: 32
    opacity: dimmed ? 0.35 : 1
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        id: dot
        anchors.centerIn: parent
        width: marker.selected ? 16 : 12
        height: width
        radius: width / 2
        color: marker.selected ? "#2F5DA8" : marker.dotColor
        border.width: 2
        border.color: "white"
    }
    Rectangle {
        id: chip
        objectName: "markerChip"
        visible: marker.showLabel
        width: SharedControls.chipWidth(marker.label)
        height: chipText.implicitHeight + 4
        radius: 7
        color: marker.selected ? "#2F5DA8" : Qt.rgba(1, 1, 1, 0.92)
        anchors.verticalCenter: parent.verticalCenter
        x: marker.labelOnLeft ? -width : marker.width
        Text {
            id: chipText
            anchors.fill: parent
            anchors.leftMargin: 7
            anchors.rightMargin: 7
            anchors.topMargin: 2
            text: marker.label
            color: marker.selected ? "white" : "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: 700
            horizontalAlignment: marker.labelOnLeft ? Text.AlignRight : Text.AlignLeft
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    MouseArea { anchors.fill: parent; onClicked: marker.tapped() }
}
