import QtQuick
import Veltrisa.App

// One wrapping row of choice chips; the selected one is filled dark with a white label.
Flow {
    id: chips
    property var values: []
    property var labels: []
    property var selected
    property string namePrefix: "chip"
    signal activated(var value)
    spacing: 8

    Repeater {
        model: chips.values.length
        delegate: Rectangle {
            id: chip
            required property int index
            readonly property bool isSelected: chips.values[index] === chips.selected
            objectName: chips.namePrefix + "-" + chips.values[index]
            width: label.implicitWidth + 32
            height: 40
            radius: 20
            color: isSelected ? "#15202B" : "#FFFFFF"
            border.width: isSelected ? 0 : 1
            border.color: "#E3DFD6"
            Accessible.role: Accessible.RadioButton
            Accessible.name: label.text
            Accessible.checked: isSelected
            Text {
                id: label
                anchors.centerIn: parent
                text: chips.labels[chip.index] || ""
                color: chip.isSelected ? "#FFFFFF" : "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: 600
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.activated(chips.values[chip.index])
            }
        }
    }
}
