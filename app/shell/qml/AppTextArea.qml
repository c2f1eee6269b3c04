import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A multi-line input, two to six lines high.
TextArea {
    id: area
    property string label
    leftPadding: 16
    rightPadding: 16
    topPadding: label.length > 0 ? 24 : 14
    bottomPadding: 12
    wrapMode: TextEdit.Wrap
    font: Theme.font("bodyLarge")
    color: Theme.ink
    placeholderTextColor: Theme.slate
    selectByMouse: true
    readonly property real lineH: fontMetrics.lineSpacing
    FontMetrics { id: fontMetrics; font: area.font }
    implicitHeight: Math.min(Math.max(contentHeight, 2 * lineH), 6 * lineH) + topPadding + bottomPadding
    Accessible.name: label
    background: Rectangle {
        radius: 14
        color: Theme.white
        border.width: area.activeFocus ? 1.5 : 1
        border.color: area.activeFocus ? Theme.navy : Theme.border
        Text {
            visible: area.label.length > 0
            x: 16
            y: 6
            text: area.label
            font: Theme.font("labelMedium")
            color: area.activeFocus ? Theme.navy : Theme.slate
        }
    }
}
