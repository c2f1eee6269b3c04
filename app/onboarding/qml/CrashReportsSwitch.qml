import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The switch row of crash reports, bound to the app-wide holder.
RowLayout {
    objectName: "crash-reports-switch"
    property string title
    property string subtitleRunning
    property string subtitleOff
    spacing: 14
    AppIcon { objectName: "crash-reports-icon"; name: "health_and_safety"; outlined: true; color: Theme.slate }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text { text: parent.parent.title; font: Theme.font("titleSmall"); color: Theme.ink }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: CrashReportingHolder.started ? parent.parent.subtitleRunning : parent.parent.subtitleOff
            font: Theme.font("bodySmall")
            color: Theme.slate
        }
    }
    AppSwitch {
        objectName: "crash-reports-toggle"
        // Nothing can be sent without a service address: the switch shows off and stays still.
        enabled: CrashReportingHolder.available
        checked: CrashReportingHolder.available && CrashReportingHolder.enabled
        onToggled: CrashReportingHolder.setEnabled(checked)
    }
}
