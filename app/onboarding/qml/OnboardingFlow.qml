import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The first-start questionnaire (and, with studyPlan set, the study-plan questions): a top
// bar with back, progress and "Skip", and one page per step, at most 640 wide.
Rectangle {
    id: page
    objectName: "onboardingFlow"
    property bool studyPlan: false
    signal closed(var result)
    readonly property bool dark: flow.currentStep === "welcome"
    color: dark ? "#0F1F3D" : Theme.paper
    Behavior on color { ColorAnimation { duration: 320 } }
    focus: true
    Keys.onEscapePressed: flow.backRequested()
    Keys.onBackPressed: flow.backRequested()

    OnboardingFlowState {
        id: flow
        studyPlan: page.studyPlan
        onDone: page.closed(true)
    }

    RowLayout {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        height: 52
        spacing: 8
        AppIconButton {
            objectName: "flow_back"
            visible: flow.index > 0
            iconName: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // back points the way the page reads
            tooltip: L10n.commonBack
            onClicked: flow.back()
        }
        Item { visible: flow.index === 0; Layout.preferredWidth: 40 }
        Rectangle {
            objectName: "flow_progress"
            visible: flow.currentStep !== "welcome"
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: Theme.border
            Accessible.role: Accessible.ProgressBar
            Accessible.name: L10n.tourStep(flow.index + 1, flow.stepCount)
            Rectangle {
                height: parent.height
                radius: 3
                color: Theme.indigo
                width: parent.width * (flow.index + 1) / Math.max(1, flow.stepCount)
                Behavior on width { NumberAnimation { duration: 300 } }
            }
        }
        Item { visible: flow.currentStep === "welcome"; Layout.fillWidth: true }
        TextButton {
            objectName: "flow_skip"
            Layout.minimumWidth: 64
            Layout.minimumHeight: 44
            text: L10n.tourSkip
            textColor: page.dark ? "#D5DCEA" : Theme.slate
            onClicked: flow.close()
        }
    }

    Item {
        id: pageArea
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: Math.min(640, page.width - 40)
        x: (page.width - width) / 2

        Loader {
            id: stepLoader
            anchors.fill: parent
            sourceComponent: {
                switch (flow.currentStep) {
                case "welcome": return welcomeStep
                case "intent": return intentStep
                case "role": return roleStep
                case "course": return courseStep
                case "focus": return focusStep
                case "goal": return goalStep
                case "reminder": return reminderStep
                case "howTo": return howToStep
                }
                return null
            }
            onSourceComponentChanged: slide.restart()
            NumberAnimation { id: slide; target: stepLoader.item; property: "opacity"; from: 0.2; to: 1; duration: 320; easing.type: Easing.OutCubic }
        }
    }

    readonly property string continueOrSkip: L10n.tourContinue

    Component {
        id: welcomeStep
        WelcomeStep { pictureBase: flow.pictureBase; onStarted: flow.next() }
    }
    Component {
        id: intentStep
        StepPage {
            objectName: "step_intent"
            title: L10n.onboardingIntentTitle
            text: L10n.onboardingIntentSubtitle
            primaryLabel: flow.intent < 0 ? L10n.onboardingSkipThisQuestion : L10n.tourContinue
            onPrimary: flow.next()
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
                    objectName: "intent_" + index
                    Layout.fillWidth: true
                    title: modelData.t; subtitle: modelData.s; iconName: modelData.i
                    selected: flow.intent === index
                    onTapped: flow.chooseIntent(index)
                }
            }
            Text { Layout.fillWidth: true; text: L10n.onboardingChangeLater; wrapMode: Text.Wrap; font: Theme.font("bodySmall"); color: Theme.slate }
            SwitchRow {
                objectName: "onboarding_school"
                Layout.fillWidth: true
                Layout.topMargin: 12
                title: L10n.schoolModePrompt
                subtitle: L10n.schoolModeDescription
                checked: flow.schoolMode
                onToggled: (on) => flow.setSchoolMode(on)
            }
        }
    }
    Component {
        id: roleStep
        StepPage {
            objectName: "step_role"
            title: L10n.onboardingRoleTitle
            text: L10n.onboardingRoleSubtitle
            primaryLabel: flow.role < 0 ? L10n.onboardingSkipThisQuestion : L10n.tourContinue
            onPrimary: flow.next()
            Repeater {
                model: [
                    { label: L10n.onboardingRoleStudying, roles: [[0, L10n.onboardingRoleMedicine], [1, L10n.onboardingRoleNursing], [2, L10n.onboardingRolePhysioStudent], [3, L10n.onboardingRoleSportsScience], [4, L10n.onboardingRoleVeterinary]] },
                    { label: L10n.onboardingRoleWorking, roles: [[5, L10n.onboardingRolePhysio], [6, L10n.onboardingRoleMassage], [7, L10n.onboardingRoleTrainer], [8, L10n.onboardingRoleClinician]] },
                    { label: L10n.onboardingRoleOr, roles: [[9, L10n.onboardingRoleCurious]] }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 18
                    spacing: 8
                    Text {
                        text: modelData.label.toUpperCase()
                        font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: 700; font.letterSpacing: 0.6
                        color: Theme.slate
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: modelData.roles
                            delegate: CheckChip {
                                required property var modelData
                                objectName: "role_" + modelData[0]
                                label: modelData[1]
                                selected: flow.role === modelData[0]
                                onTapped: flow.chooseRole(modelData[0])
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: courseStep
        StepPage {
            objectName: "step_course"
            title: L10n.onboardingStudyingForACourse
            text: L10n.courseChooseHint
            primaryLabel: flow.course < 0 ? L10n.onboardingSkipThisQuestion : L10n.tourContinue
            onPrimary: flow.next()
            CoursePicker {
                Layout.fillWidth: true
                offerNone: false
                onChosen: (courseId) => flow.chooseCourseId(courseId)
            }
        }
    }
    Component {
        id: focusStep
        StepPage {
            objectName: "step_focus"
            title: L10n.onboardingFocusTitle
            text: L10n.onboardingFocusSubtitle
            primaryLabel: L10n.tourContinue
            onPrimary: flow.next()
            Repeater {
                model: [
                    { t: L10n.onboardingFocusMuscles, s: L10n.onboardingFocusMusclesDetail, i: "fitness_center" },
                    { t: L10n.onboardingFocusSystems, s: L10n.onboardingFocusSystemsDetail, i: "accessibility_new" },
                    { t: L10n.tourAnimals, s: "", i: "pets" }
                ]
                delegate: OptionCard {
                    required property var modelData
                    required property int index
                    objectName: "focus_" + index
                    Layout.fillWidth: true
                    title: modelData.t; subtitle: modelData.s; iconName: modelData.i
                    selected: flow.focus === index
                    onTapped: flow.chooseFocus(index)
                }
            }
            Text { visible: flow.focus !== 2; Layout.topMargin: 12; text: L10n.atlasModelBody; font: Theme.font("titleSmall"); color: Theme.ink }
            SegmentedChoice {
                objectName: "focus_body"
                visible: flow.focus !== 2
                Layout.fillWidth: true
                values: [false, true]
                labels: [L10n.atlasModelMale, L10n.atlasModelFemale]
                selected: flow.female
                onActivated: (value) => flow.chooseFemale(value)
            }
        }
    }
    Component {
        id: goalStep
        StepPage {
            objectName: "step_goal"
            title: L10n.onboardingGoalTitle
            text: L10n.onboardingGoalSubtitle
            primaryLabel: L10n.tourContinue
            onPrimary: flow.next()
            Repeater {
                model: flow.goals
                delegate: OptionCard {
                    required property int modelData
                    readonly property var minutes: [5, 10, 15, 0]
                    readonly property var muscles: [3, 5, 8, 5]
                    objectName: "goal_" + modelData
                    Layout.fillWidth: true
                    selected: flow.goal === modelData
                    title: [L10n.onboardingGoalLight, L10n.onboardingGoalRegular, L10n.onboardingGoalSerious, L10n.onboardingGoalNone][modelData]
                    subtitle: modelData === 3 ? L10n.onboardingStudyWhenIWant : L10n.onboardingGoalNewMuscles(muscles[modelData])
                    tag: modelData === 1 ? L10n.onboardingGoalRecommended : ""
                    iconName: modelData === 3 ? "event_available" : ""
                    art: modelData === 3 ? null : badge
                    property Component badge: Component { GoalNumberBadge { minutes: [5, 10, 15, 0][modelData]; selected: flow.goal === modelData } }
                    onTapped: flow.chooseGoal(modelData)
                }
            }
            Text { Layout.fillWidth: true; text: L10n.onboardingChangeLater; wrapMode: Text.Wrap; font: Theme.font("bodySmall"); color: Theme.slate }
        }
    }
    Component {
        id: reminderStep
        ReminderStep { state: flow }
    }
    Component {
        id: howToStep
        StepPage {
            objectName: "step_howTo"
            title: L10n.tourHowItWorks
            text: L10n.tourEverythingOnModel
            primaryLabel: L10n.tourContinue
            onPrimary: flow.next()
            IntroCardGrid {
                Layout.fillWidth: true
                pictureBase: flow.pictureBase
                animalSet: flow.animalSet
            }
        }
    }
}
