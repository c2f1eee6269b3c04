import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One equal-width segment per option; a tap reports that option's value.
Rectangle {
    id: strip
    property var values: []
    property var labels: []
    property var selected
    signal activated(var value)

    color: "#ECE8E0"
    radius: 12
    implicitHeight: 48
    implicitWidth: 320

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0
        Repeater {
            model: strip.values.length
            delegate: Rectangle {
                id: segment
                required property int index
                readonly property bool isSelected: strip.values[index] === strip.selected
                objectName: "segment-" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 40
                radius: 9
                color: isSelected ? "#FFFFFF" : "transparent"
                Behavior on color { ColorAnimation { duration: 150 } }
                Accessible.role: Accessible.RadioButton
                Accessible.name: strip.labels[index] || ""
                Accessible.checked: isSelected
                Text {
                    anchors.centerIn: parent
                    text: strip.labels[segment.index] || ""
                    color: segment.isSelected ? "#15202B" : "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: segment.isSelected ? 700 : 600
                    Behavior on color { ColorAnimation { duration: 150 } }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: strip.activated(strip.values[segment.index])
                }
            }
        }
    }
}
