import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A card of bullet rows.
AppCard {
    id: card
    property var items: []
    property color dotColor: "#1E3A6C"
    Layout.fillWidth: true
    implicitHeight: list.implicitHeight + 2 * padding
    ColumnLayout {
        id: list
        width: parent.width
        spacing: 8
        Repeater {
            model: card.items
            RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 10
                Rectangle { Layout.alignment: Qt.AlignTop; Layout.topMargin: 8; width: 6; height: 6; radius: 3; color: card.dotColor }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: modelData
                    color: Theme.ink
                    font: Theme.font("bodyMedium")
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
