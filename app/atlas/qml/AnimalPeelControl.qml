import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One segment per body system of a species, floating over the 3D view: the segment of the
// current peel level is dark; a tap reports its index.
Rectangle {
    id: control
    property var labels: []
    property int level: 0
    signal chosen(int level)
    implicitHeight: 40
    implicitWidth: row.implicitWidth + 6
    radius: 13
    color: "#F0FFFFFF"
    Row {
        id: row
        x: 3
        y: 3
        height: control.height - 6
        Repeater {
            model: control.labels
            delegate: AbstractButton {
                id: seg
                required property int index
                required property string modelData
                objectName: "animalPeel_" + index
                height: parent.height
                implicitWidth: label.implicitWidth + 26
                Accessible.role: Accessible.Button
                Accessible.name: L10n.layerLabel(modelData)
                Accessible.selected: control.level === index
                onClicked: control.chosen(index)
                background: Rectangle { radius: 10; color: control.level === seg.index ? "#15202B" : "transparent" }
                contentItem: Text {
                    id: label
                    text: seg.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    font.family: Theme.fontFamily
                    color: control.level === seg.index ? "white" : "#15202B"
                }
            }
        }
    }
}
