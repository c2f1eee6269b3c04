import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A filled white input with a label above its outline.
TextField {
    id: field
    property string label
    property bool hasError: false
    leftPadding: 16
    rightPadding: 16
    topPadding: label.length > 0 ? 22 : 14
    bottomPadding: 10
    font: Theme.font("bodyLarge")
    color: Theme.ink
    placeholderTextColor: Theme.slate
    selectByMouse: true
    implicitHeight: 58
    Accessible.name: label
    background: Rectangle {
        radius: 14
        color: field.readOnly ? Theme.mist : Theme.white
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.hasError ? Theme.error : (field.activeFocus ? Theme.navy : Theme.border)
        Text {
            visible: field.label.length > 0
            x: 16
            y: 6
            text: field.label
            font: Theme.font("labelMedium")
            color: field.activeFocus ? Theme.navy : Theme.slate
        }
    }
}
