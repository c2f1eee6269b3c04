import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A scrolling row of one chip per layer of a close-up model; the chosen one is filled.
ListView {
    id: bar
    objectName: "detail_layers"
    property var labels: []
    property int index: 0
    signal chosen(int index)
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: labels
    delegate: AbstractButton {
        id: chip
        required property int index
        required property string modelData
        objectName: "detail_layer_" + index
        height: 36
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        leftPadding: 14
        rightPadding: 14
        readonly property bool current: chip.index === bar.index
        Accessible.role: Accessible.Button
        Accessible.name: L10n.layerLabel(modelData)
        Accessible.selected: current
        onClicked: bar.chosen(chip.index)
        background: Rectangle {
            radius: 18
            color: chip.current ? "#1E3A6C" : "#F2FFFFFF"
            border.color: chip.current ? "#1E3A6C" : "#D5D1C8"
        }
        contentItem: Text {
            text: chip.modelData
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.family: Theme.fontFamily
            color: chip.current ? "#FFFFFF" : "#15202B"
        }
    }
}
