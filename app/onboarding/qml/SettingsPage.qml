import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// Settings: the account, the language and support.
Rectangle {
    id: page
    objectName: "settingsPage"
    color: Theme.paper
    signal closed()
    SettingsPageState { id: settings }
    Keys.onEscapePressed: page.closed()

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.settingsTitle
        AppIconButton {
            objectName: "settings_close"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.closed()
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(560, page.width - 48)
            x: (page.width - width) / 2
            y: 16
            spacing: 8

            SettingsSectionHeader { label: L10n.accountSectionTitle }
            AccountCard { Layout.fillWidth: true }

            SettingsSectionHeader { label: L10n.settingsLanguage }
            AppComboBox {
                id: languagePicker
                objectName: "settings_language"
                Layout.fillWidth: true
                model: settings.languageNames
                currentIndex: settings.languageIndex
                font: Theme.font("bodyLarge")
                onActivated: (index) => settings.chooseLanguage(index)
            }

            SurfaceCard {
                objectName: "settings_downloads"
                Layout.topMargin: 12
                Layout.fillWidth: true
                tappable: true
                onTapped: RootNavigator.pushRoute("packs")
                implicitHeight: downloadsRow.implicitHeight + 32
                RowLayout {
                    id: downloadsRow
                    width: parent.width
                    spacing: 12
                    AppIcon { name: "download"; color: Theme.navy }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: L10n.downloadsLabel
                            color: Theme.ink
                            font: Theme.font("titleSmall")
                        }
                        Text {
                            Layout.fillWidth: true
                            text: L10n.downloadSettingsSubtitle
                            color: Theme.muted
                            font: Theme.font("bodySmall")
                            wrapMode: Text.Wrap
                        }
                    }
                    AppIcon { name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: Theme.muted }
                }
            }

            SettingsSectionHeader { label: L10n.settingsSupportSection }
            SurfaceCard {
                objectName: "settings_support_card"
                Layout.fillWidth: true
                implicitHeight: supportColumn.implicitHeight + 32
                ColumnLayout {
                    id: supportColumn
                    width: parent.width
                    spacing: 12
                    CrashReportsSwitch {
                        Layout.fillWidth: true
                        title: L10n.settingsCrashReports
                        subtitleRunning: L10n.settingsCrashReportsNote
                        subtitleOff: L10n.settingsCrashReportsMissing
                    }
                    SupportIdRow {
                        Layout.fillWidth: true
                        title: L10n.settingsSupportId
                        copyTooltip: L10n.settingsCopySupportId
                        onCopyRequested: settings.copySupportId()
                    }
                }
            }
        }
    }
}
