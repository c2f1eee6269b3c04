import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A switch: navy track when on, outline grey when off, white thumb.
Switch {
    id: control
    // The control is as wide as its track, so that layouts keep the track inside their row.
    implicitWidth: leftPadding + indicator.implicitWidth + rightPadding
    implicitHeight: Math.max(topPadding + indicator.implicitHeight + bottomPadding, 28)
    indicator: Rectangle {
        implicitWidth: 48
        implicitHeight: 28
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: parent.height / 2 - height / 2
        radius: 14
        color: control.checked ? Theme.navy : Theme.outline
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.indigo
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            y: 3
            width: 22
            height: 22
            radius: 11
            color: control.enabled ? "#FFFFFF" : Theme.mist
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
