import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Tips for showing people their own body: a title and four tips, each with its icon.
AppCard {
    id: card
    implicitHeight: column.implicitHeight + 2 * padding
    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10
        RowLayout {
            spacing: 10
            AppIcon { name: "record_voice_over"; color: "#1E3A6C" }
            Text {
                text: L10n.tipExplainTitle
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: 700
            }
        }
        Repeater {
            model: [
                { icon: "blur_on", text: L10n.tipFadeOthers },
                { icon: "push_pin", text: L10n.tipDropPins },
                { icon: "volume_up", text: L10n.tipSpeaker },
                { icon: "format_size", text: L10n.tipTextSize }
            ]
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                AppIcon { name: modelData.icon; size: 18; color: "#4A535E"; Accessible.ignored: true }
                Text {
                    Layout.fillWidth: true
                    text: modelData.text
                    color: "#15202B"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
