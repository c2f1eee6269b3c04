import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// Settings: every section writes through the store that owns its setting and follows it.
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

    component Section: ColumnLayout {
        property string header
        default property alias content: inner.data
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        spacing: 0
        SettingsSectionHeader { label: parent.header }
        ColumnLayout { id: inner; Layout.fillWidth: true; spacing: 8 }
    }
    component Note: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font: Theme.font("bodySmall")
        color: Theme.slate
        leftPadding: 4
        rightPadding: 4
    }
    component CreditHeading: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font: Theme.font("titleSmall")
        color: Theme.ink
    }
    component CreditText: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font: Theme.font("bodySmall")
        color: Theme.slate
    }

    Flickable {
        id: scroller
        objectName: "settings_scroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            objectName: "settings_column"
            width: Math.min(720, page.width - 48)
            x: (page.width - width) / 2
            y: 16
            spacing: 8

            Section {
                header: L10n.accountSectionTitle
                AccountCard { Layout.fillWidth: true }
            }
            Section {
                header: L10n.settingsLanguage
                AppComboBox {
                    id: languagePicker
                    objectName: "settings_language"
                    Layout.fillWidth: true
                    model: settings.languageNames
                    currentIndex: settings.languageIndex
                    font: Theme.font("bodyLarge")
                    onActivated: (index) => settings.chooseLanguage(index)
                }
            }
            Section {
                objectName: "section_body"
                header: L10n.atlasModelBody
                SegmentedChoice {
                    objectName: "settings_body"
                    Layout.fillWidth: true
                    values: [false, true]
                    labels: [L10n.atlasModelMale, L10n.atlasModelFemale]
                    selected: settings.female
                    onActivated: (value) => settings.chooseFemale(value)
                }
                Note { text: L10n.femaleBodyWhereUsed }
            }
            Section {
                header: L10n.settingsSchoolMode
                SurfaceCard {
                    Layout.fillWidth: true
                    implicitHeight: schoolRow.implicitHeight + 32
                    SwitchRow {
                        id: schoolRow
                        objectName: "settings_school"
                        width: parent.width
                        title: L10n.settingsSchoolMode
                        subtitle: L10n.schoolModeDescription
                        checked: settings.schoolMode
                        onToggled: (on) => settings.setSchoolMode(on)
                    }
                }
            }
            Section {
                header: L10n.viewerBackgroundTitle
                SegmentedChoice {
                    objectName: "settings_background"
                    Layout.fillWidth: true
                    values: [true, false]
                    labels: [L10n.viewerBackgroundDark, L10n.viewerBackgroundLight]
                    selected: settings.darkBackground
                    onActivated: (value) => settings.chooseDark(value)
                }
            }
            Section {
                header: L10n.graphicsQualityTitle
                SegmentedChoice {
                    objectName: "settings_quality"
                    Layout.fillWidth: true
                    values: [0, 1, 2]
                    labels: [L10n.graphicsQualityAuto, L10n.graphicsQualityHigh, L10n.graphicsQualityBattery]
                    selected: settings.quality
                    onActivated: (value) => settings.chooseQuality(value)
                }
                Note { text: L10n.graphicsQualityExplanation }
            }
            Section {
                header: L10n.viewerGestures
                SurfaceCard {
                    Layout.fillWidth: true
                    implicitHeight: rotateRow.implicitHeight + 32
                    SwitchRow {
                        id: rotateRow
                        objectName: "settings_rotate"
                        width: parent.width
                        title: L10n.viewerClassicRotate
                        subtitle: settings.classicRotate ? L10n.viewerClassicRotateOn : L10n.viewerClassicRotateOff
                        checked: settings.classicRotate
                        onToggled: (on) => settings.setClassicRotate(on)
                    }
                }
            }
            Section {
                header: L10n.downloadsLabel
                SettingsRow {
                    objectName: "settings_downloads"
                    Layout.fillWidth: true
                    iconName: "download"
                    title: L10n.downloadsLabel
                    subtitle: L10n.downloadSettingsSubtitle
                    onTapped: settings.openRoute("packs")
                }
            }
            Section {
                visible: settings.iCloudSupported
                header: L10n.settingsSyncSection
                SurfaceCard {
                    Layout.fillWidth: true
                    implicitHeight: icloudRow.implicitHeight + 32
                    SwitchRow {
                        id: icloudRow
                        width: parent.width
                        title: L10n.syncICloudTitle
                        subtitle: L10n.syncICloudSignInHint
                        switchEnabled: false
                    }
                }
            }
            Section {
                header: L10n.settingsSharingAndClasses
                SurfaceCard {
                    Layout.fillWidth: true
                    implicitHeight: sharingText.implicitHeight + 32
                    CreditText { id: sharingText; width: parent.width; text: L10n.shareLinksTravelInsideLink }
                }
            }
            Section {
                objectName: "section_intent"
                header: L10n.settingsIntentSection
                Repeater {
                    model: [
                        { t: L10n.onboardingIntentReference, s: L10n.onboardingIntentReferenceDetail, i: "search" },
                        { t: L10n.onboardingIntentLearn, s: L10n.onboardingIntentLearnDetail, i: "school" },
                        { t: L10n.onboardingIntentExplain, s: L10n.onboardingIntentExplainDetail, i: "forum" },
                        { t: L10n.onboardingIntentCurious, s: L10n.onboardingIntentCuriousDetail, i: "explore" }
                    ]
                    delegate: OptionCard {
                        required property var modelData
                        required property int index
                        objectName: "settings_intent_" + index
                        Layout.fillWidth: true
                        title: modelData.t; subtitle: modelData.s; iconName: modelData.i
                        selected: settings.intent === index
                        onTapped: settings.chooseIntent(index)
                    }
                }
            }
            Section {
                header: L10n.reviewDaily
                DailyGoalCard { visible: settings.learner; Layout.fillWidth: true; settings: settings }
                SettingsRow {
                    objectName: "settings_study_plan"
                    visible: !settings.learner
                    Layout.fillWidth: true
                    iconName: "event_available"
                    title: L10n.onboardingStudyPlanTitle
                    subtitle: L10n.onboardingStudyPlanText
                    onTapped: settings.openRoute("study-plan")
                }
            }
            Section {
                visible: settings.courseShown
                header: L10n.courseYourCourse
                CourseSettingRow { Layout.fillWidth: true }
            }
            Section {
                header: L10n.settingsHelpSection
                SettingsRow {
                    objectName: "settings_help"
                    visible: settings.hasRoute("help")
                    Layout.fillWidth: true
                    iconName: "help"
                    title: L10n.settingsHowToUse
                    onTapped: settings.openRoute("help")
                }
                SettingsRow {
                    objectName: "settings_tour"
                    Layout.fillWidth: true
                    iconName: "replay"
                    title: L10n.settingsShowWelcomeTour
                    onTapped: settings.openRoute("onboarding")
                }
            }
            Section {
                header: L10n.settingsSupportSection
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
            Section {
                header: L10n.sourceAboutContent
                SurfaceCard {
                    objectName: "settings_credits"
                    Layout.fillWidth: true
                    implicitHeight: credits.implicitHeight + 32
                    ColumnLayout {
                        id: credits
                        width: parent.width
                        spacing: 6
                        CreditHeading { text: L10n.sourceModelHeading }
                        CreditText { visible: text !== ""; text: settings.modelAttribution }
                        CreditText { text: L10n.sourceHumanModelAdaptation }
                        CreditHeading { visible: settings.femaleLicence !== ""; text: L10n.sourceFemaleBodyHeading; Layout.topMargin: 8 }
                        CreditText { visible: settings.femaleLicence !== ""; text: L10n.sourceFemaleModelNote }
                        CreditText { visible: settings.femaleLicence !== ""; text: settings.femaleLicence }
                        CreditHeading { text: L10n.layerNerves; Layout.topMargin: 8 }
                        CreditText { text: L10n.sourceZAnatomyCredit }
                        CreditText { text: L10n.sourceLymphaticAdaptedNote }
                        CreditHeading { text: L10n.tourAnimals; Layout.topMargin: 8 }
                        CreditText {
                            objectName: "credit_animals"
                            text: L10n.sourceAnimalContentCredit + (settings.machineTranslated ? " " + L10n.sourceMachineTranslated : "")
                        }
                        CreditHeading { text: L10n.tourDetailedOrgans; Layout.topMargin: 8 }
                        CreditText { text: L10n.sourceOrganModels }
                        CreditText { text: L10n.sourceTeethModels }
                        CreditHeading { text: L10n.sourceMuscleCardsHeading; Layout.topMargin: 8 }
                        CreditText {
                            objectName: "credit_muscles"
                            text: L10n.sourceMuscleCardsNote + (settings.machineTranslated ? " " + L10n.sourceMachineTranslationNote : "")
                        }
                    }
                }
            }
        }
    }
}
