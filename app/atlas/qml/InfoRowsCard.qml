import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A card of label-and-value rows ({label, value, last}).
AppCard {
    id: card
    property var rows: []
    property string emptyText: ""
    Layout.fillWidth: true
    implicitHeight: list.implicitHeight + 2 * padding
    ColumnLayout {
        id: list
        width: parent.width
        spacing: 0
        Repeater {
            model: card.rows
            InfoRow {
                required property var modelData
                Layout.fillWidth: true
                label: modelData.label
                value: modelData.value
                last: modelData.last
            }
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            visible: card.rows.length === 0 && card.emptyText.length > 0
            Layout.fillWidth: true
            text: card.emptyText
            color: Theme.slate
            font: Theme.font("bodyMedium")
            wrapMode: Text.WordWrap
        }
    }
}
