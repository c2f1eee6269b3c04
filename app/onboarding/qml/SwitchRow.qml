import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A titled switch with its subtitle.
RowLayout {
    id: row
    property string title
    property string subtitle
    property bool checked: false
    property bool switchEnabled: true
    signal toggled(bool on)
    spacing: 14
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text { Layout.fillWidth: true; text: row.title; wrapMode: Text.Wrap; font: Theme.font("titleSmall"); color: Theme.ink }
        Text { Layout.fillWidth: true; visible: row.subtitle !== ""; text: row.subtitle; wrapMode: Text.Wrap; font: Theme.font("bodySmall"); color: Theme.slate }
    }
    AppSwitch {
        objectName: row.objectName + "_toggle"
        checked: row.checked
        enabled: row.switchEnabled
        onToggled: row.toggled(checked)
    }
}
