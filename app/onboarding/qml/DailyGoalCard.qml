import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The daily goal and the daily reminder of the settings page.
SurfaceCard {
    id: card
    objectName: "daily_goal_card"
    property var settings
    implicitHeight: goalColumn.implicitHeight + 32
    ColumnLayout {
        id: goalColumn
        width: parent.width
        spacing: 10
        Text { text: L10n.goalDailyTitle; font: Theme.font("titleSmall"); color: Theme.ink }
        SegmentedChoice {
            objectName: "settings_goal"
            Layout.fillWidth: true
            values: [0, 1, 2, 3]
            labels: [L10n.goalMinutesShort(5), L10n.goalMinutesShort(10), L10n.goalMinutesShort(15), L10n.settingsGoalNone]
            selected: card.settings.goal
            onActivated: (value) => card.settings.chooseGoal(value)
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font: Theme.font("bodySmall"); color: Theme.slate
            text: card.settings.goal === 3 ? L10n.onboardingStudyWhenIWant : L10n.goalNewMusclesPerDay([3, 5, 8, 5][card.settings.goal])
        }
        SwitchRow {
            objectName: "settings_reminder"
            visible: card.settings.reminderRowsShown
            Layout.fillWidth: true
            Layout.topMargin: 6
            title: L10n.reminderDailyTitle
            subtitle: L10n.reminderDailyText
            checked: card.settings.reminderOn
            switchEnabled: !card.settings.reminderBusy
            onToggled: (on) => card.settings.toggleReminder(on)
        }
        Text {
            objectName: "settings_reminder_problem"
            visible: card.settings.reminderRowsShown && card.settings.reminderProblem !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font: Theme.font("bodySmall"); color: Theme.error
            text: card.settings.reminderProblem
        }
        Text {
            objectName: "settings_reminder_while_open"
            visible: card.settings.reminderRowsShown && card.settings.reminderOn && card.settings.reminderOnlyWhileOpen
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font: Theme.font("bodySmall"); color: Theme.slate
            text: L10n.reminderOnlyWhileOpen
        }
        RowLayout {
            objectName: "settings_reminder_time"
            visible: card.settings.reminderRowsShown
            enabled: card.settings.reminderOn
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: L10n.reminderTimeTitle; font: Theme.font("bodyMedium"); color: Theme.ink }
            Text { text: card.settings.reminderTime; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700; color: card.settings.reminderOn ? Theme.ink : Theme.muted }
            MouseArea { anchors.fill: parent; enabled: card.settings.reminderOn; cursorShape: Qt.PointingHandCursor; onClicked: card.settings.pickReminderTime() }
        }
    }
}
