import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The learn tab: the day's review, the study plan offer, the entry cards, and one-tap
// quizzes by muscle region, body region and species in the chosen mode.
Rectangle {
    id: page
    objectName: "learnHubPage"
    property string title
    property bool shown: true
    color: Theme.paper

    LearnHubState { id: hub }

    Flickable {
        id: flick
        objectName: "learn_list"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(720, flick.width) - 40
            x: (flick.width - width) / 2
            y: 16
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    objectName: "learn_title"
                    Layout.fillWidth: true
                    text: L10n.tabLearn
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 26
                    font.weight: 800
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                AppIconButton {
                    objectName: "open_settings"
                    iconName: "settings"
                    tooltip: L10n.settingsTitle
                    onClicked: RootNavigator.pushRoute("settings")
                }
            }

            AppCard {
                objectName: "learn_review"
                Layout.fillWidth: true
                Layout.topMargin: 14
                tappable: hub.reviewCount > 0
                implicitHeight: reviewRow.implicitHeight + 2 * padding
                Accessible.role: Accessible.Button
                Accessible.name: L10n.reviewDaily + ", " + hub.reviewLine
                onTapped: hub.openReview()
                RowLayout {
                    id: reviewRow
                    width: parent.width
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: L10n.reviewDaily
                            color: "#15202B"
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            font.weight: 800
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        Text {
                            objectName: "learn_review_line"
                            Layout.fillWidth: true
                            text: hub.reviewLine
                            color: "#4A535E"
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    AppIcon {
                        objectName: "learn_review_play"
                        visible: hub.reviewCount > 0
                        name: "play_circle"
                        size: 36
                        color: "#1E3A6C"
                    }
                }
            }

            StudyPlanBanner {
                objectName: "learn_plan"
                visible: hub.planBannerShown
                Layout.fillWidth: true
                Layout.topMargin: 12
                onStartRequested: hub.openStudyPlan()
            }

            ConditionsTile {
                objectName: "learn_conditions"
                Layout.fillWidth: true
                Layout.topMargin: 12
            }

            CurrentCourseCard {
                Layout.fillWidth: true
                Layout.topMargin: 12
            }

            NavCard {
                objectName: "learn_custom_quiz"
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "tune"
                title: L10n.quizCustom
                subtitle: L10n.quizSetupChooseHint
                onTapped: hub.openCustomQuiz()
            }

            AssignmentsSection {
                Layout.fillWidth: true
                Layout.topMargin: 12
            }

            SectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 22
                title: L10n.quizQuizzesHeading
            }

            RowLayout {
                objectName: "learn_topics"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: hub.chips
                    delegate: TopicChip {
                        required property var modelData
                        objectName: "topic_" + modelData.topic
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        topic: modelData.topic
                        icon: modelData.icon
                        label: modelData.label
                        text: modelData.text
                        selected: hub.topic === modelData.topic
                        onTapped: hub.topic = modelData.topic
                    }
                }
            }

            QuizStartCard {
                objectName: "learn_start"
                Layout.fillWidth: true
                Layout.topMargin: 14
                mode: hub.mode
                modes: hub.startModes
                kind: hub.startKind
                onModeChosen: (m) => hub.mode = m
            }

            BusyIndicator {
                objectName: "learn_rows_loading"
                visible: hub.rowsLoading
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 24
            }

            Repeater {
                model: hub.rows
                delegate: QuizTopicRow {
                    required property int index
                    required property var model
                    objectName: "topicRow_" + model.key
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    title: model.title
                    subtitle: model.subtitle
                    count: model.countText
                    opens: hub.rowsOpen
                    onTapped: hub.openRow(index)
                }
            }
        }
    }
}
