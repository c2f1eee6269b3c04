import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// A titled card of the muscles of one role in a movement, one pill per muscle.
Rectangle {
    id: card
    property string title
    property color accent
    property color fill
    property color ink
    property var muscles: []
    signal opened(string muscleId)
    radius: 14
    color: "#FFFFFF"
    border.color: "#E3DFD6"
    implicitHeight: content.implicitHeight + 28
    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10
        RowLayout {
            spacing: 8
            Rectangle { width: 10; height: 10; radius: 5; color: card.accent }
            Text { text: card.title; font: Theme.font("titleSmall"); color: "#15202B" }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: card.muscles
                AbstractButton {
                    id: pill
                    required property var modelData
                    objectName: "movement_muscle_" + modelData.id
                    height: 34
                    leftPadding: 14
                    rightPadding: 14
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name
                    onClicked: card.opened(modelData.id)
                    background: Rectangle { radius: 17; color: card.fill; border.color: card.accent }
                    contentItem: Text {
                        text: pill.modelData.name
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        font.family: Theme.fontFamily
                        color: card.ink
                    }
                }
            }
        }
    }
}
