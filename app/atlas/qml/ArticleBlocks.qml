import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Blocks of an article: headings, bullets and paragraphs with inline bold and italics.
ColumnLayout {
    id: root
    property var blocks: []  // [{kind, text}]
    spacing: 0
    Repeater {
        model: root.blocks
        delegate: RowLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.topMargin: modelData.kind === "heading" && index > 0 ? 12 : (index > 0 ? (modelData.kind === "bullet" ? 4 : 8) : 0)
            spacing: 8
            Text {
                visible: modelData.kind === "bullet"
                text: "•"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                font.pixelSize: 15
                color: "#15202B"
            }
            Text {
                Layout.fillWidth: true
                text: modelData.text
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                lineHeight: modelData.kind === "heading" ? 1.0 : 1.45
                font.pixelSize: 15
                font.weight: modelData.kind === "heading" ? 700 : 400
                font.family: Theme.fontFamily
                color: "#15202B"
            }
        }
    }
}
