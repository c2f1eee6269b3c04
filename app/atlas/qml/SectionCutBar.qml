import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The section cut's axis and position; it reports changes and shows what its host holds.
Rectangle {
    id: bar
    property int axis: 1         // SectionAxis: axial, coronal, sagittal
    property real position: 0.5
    signal changed(int axis, real position)
    width: 250
    implicitHeight: column.implicitHeight + 6
    radius: 13
    color: "#F0FFFFFF"
    Column {
        id: column
        x: 6
        y: 6
        width: bar.width - 12
        Row {
            width: parent.width
            Repeater {
                model: [L10n.sectionAxial, L10n.sectionCoronal, L10n.sectionSagittal]
                delegate: AbstractButton {
                    id: seg
                    required property int index
                    required property string modelData
                    objectName: "section_axis_" + index
                    width: column.width / 3
                    height: 30
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.selected: bar.axis === index
                    onClicked: bar.changed(index, bar.position)
                    background: Rectangle { radius: 10; color: bar.axis === seg.index ? "#15202B" : "transparent" }
                    contentItem: Text {
                        text: seg.modelData
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        font.family: Theme.fontFamily
                        color: bar.axis === seg.index ? "white" : "#15202B"
                    }
                }
            }
        }
        Slider {
            id: slider
            objectName: "section_slider"
            width: parent.width
            leftPadding: 8
            rightPadding: 8
            topPadding: 10
            bottomPadding: 10
            from: 0
            to: 1
            value: bar.position
            Accessible.name: L10n.sectionCutDepth(Math.round(bar.position * 100))
            onMoved: bar.changed(bar.axis, value)
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 3
                radius: 1.5
                color: "#D5D9DE"
                Rectangle { width: slider.visualPosition * parent.width; height: parent.height; radius: 1.5; color: "#1E3A6C" }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 18; height: 18; radius: 9
                color: "#1E3A6C"
            }
        }
    }
}
