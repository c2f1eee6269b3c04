import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// "A daily nudge?": the time card, the status line and the buttons, following the result.
StepPage {
    id: step
    objectName: "step_reminder"
    property var state
    readonly property string result: state.reminderResult
    title: L10n.reminderAskTitle
    text: L10n.reminderAskText
    primaryLabel: result === "" ? L10n.reminderRemindMe : (result === "scheduled" ? L10n.reminderSetLabel : L10n.tourContinue)
    primaryBusy: state.reminderBusy
    primaryEnabled: result !== "scheduled"
    secondaryLabel: result === "" ? L10n.reminderNotNow : ""
    secondaryEnabled: !state.reminderBusy
    onPrimary: result === "" ? state.enableReminder() : state.next()
    onSecondary: state.next()

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 96; Layout.preferredHeight: 96
        radius: 48
        color: Theme.lavender
        AppIcon { anchors.centerIn: parent; name: "notifications_active"; size: 44; color: Theme.indigo }
    }
    SurfaceCard {
        objectName: "reminder_time_card"
        Layout.fillWidth: true
        implicitHeight: timeRow.implicitHeight + 32
        tappable: step.result === "" && !step.state.reminderBusy
        onTapped: step.state.pickReminderTime()
        Accessible.name: L10n.reminderTimeLabel(step.state.reminderTime)
        Accessible.description: step.result === "" ? L10n.reminderTimeHint : ""
        RowLayout {
            id: timeRow
            width: parent.width
            spacing: 12
            AppIcon { name: "schedule"; color: Theme.navy }
            Text { Layout.fillWidth: true; text: L10n.reminderRemindMeAt; font: Theme.font("bodyMedium"); color: Theme.slate }
            Text { objectName: "reminder_time"; text: step.state.reminderTime; font.family: Theme.fontFamily; font.pixelSize: 17; font.weight: 800; color: Theme.ink }
            AppIcon { visible: step.result === ""; name: "edit"; size: 18; color: Theme.slate }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppIcon {
            visible: step.result !== ""
            name: step.result === "scheduled" ? "check_circle" : (step.result === "denied" ? "notifications_off" : "info")
            color: step.result === "scheduled" ? Theme.indigo : Theme.slate
            size: 20
        }
        Text {
            objectName: "reminder_status"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font: Theme.font("bodyMedium")
            color: step.result === "failed" ? Theme.error : Theme.slate
            text: {
                switch (step.result) {
                case "": return L10n.reminderPermissionNote
                case "scheduled": return L10n.reminderDone(step.state.reminderTime)
                case "denied": return L10n.reminderDenied
                case "failed": return L10n.reminderScheduleFailed(step.state.reminderError)
                }
                return L10n.reminderUnsupported
            }
        }
    }
}
