import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The support id, selectable, with a copy button.
RowLayout {
    id: row
    property string title
    property string copyTooltip
    signal copyRequested()
    spacing: 14
    AppIcon { objectName: "support-id-icon"; name: "badge"; outlined: true; color: Theme.slate }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text { text: row.title; font: Theme.font("titleSmall"); color: Theme.ink }
        TextEdit {
            objectName: "support-id"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            text: CrashReportingHolder.supportId.length > 0 ? CrashReportingHolder.supportId : "…"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.slate
            wrapMode: TextEdit.WrapAnywhere
        }
    }
    AppIconButton {
        objectName: "support-id-copy"
        iconName: "content_copy"
        tooltip: row.copyTooltip
        enabled: CrashReportingHolder.supportId.length > 0
        onClicked: row.copyRequested()
    }
}
