import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A drop-down choice on a white field.
ComboBox {
    id: box
    implicitHeight: 50
    font: Theme.font("bodyLarge")
    background: Rectangle {
        radius: 14
        color: Theme.white
        border.width: box.activeFocus ? 1.5 : 1
        border.color: box.activeFocus ? Theme.navy : Theme.border
    }
    contentItem: Text {
        leftPadding: 16
        text: box.displayText
        font: box.font
        color: Theme.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: box.width - width - 14
        y: (box.height - height) / 2
        name: "expand_more"
        color: Theme.slate
    }
}
