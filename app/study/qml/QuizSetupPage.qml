import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// What to practise before a human quiz: kind, body part, number of questions and mode (or,
// for a given list, which kinds of it); starts the quiz with a fresh random selection.
Rectangle {
    id: page
    objectName: "quizSetupPage"
    color: Theme.paper
    property string title
    // A fixed list of item keys (a course topic, for example); empty for a free choice.
    property alias itemKeys: setup.fixedItemKeys
    readonly property alias setup: setup
    readonly property string shownTitle: title.length > 0 ? title : L10n.quizCustom
    signal closed()
    Keys.onEscapePressed: page.close()

    function close() {
        page.closed()
        if (page.StackView.view && page.StackView.view.currentItem === page) page.StackView.view.pop()
    }
    function start() {
        const props = { title: page.shownTitle, mode: setup.effectiveMode, itemKeys: setup.newSelection() }
        if (page.StackView.view) page.StackView.view.push(quizPage, props)
        else quizPage.createObject(page, props)
    }

    QuizSetupState { id: setup }

    Component {
        id: quizPage
        HumanQuizPage {}
    }

    readonly property var kindLabels: [L10n.quizKindMuscles, L10n.quizKindBones, L10n.layerLandmarks]
    readonly property var limbLabels: [L10n.atlasUpperLimb, L10n.atlasLowerLimb, L10n.regionTrunk, L10n.atlasHeadAndNeck]
    readonly property var modeLabels: [L10n.quizModeNameIt, L10n.quizModeFindIt, L10n.quizModeTypeIt]

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.shownTitle
        AppIconButton {
            objectName: "quizSetupClose"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.close()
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
            width: Math.min(720, page.width) - 40
            x: (page.width - width) / 2
            y: 16
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: L10n.quizSetupIntro
                wrapMode: Text.Wrap
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }

            // a given list that mixes kinds
            SettingsSectionHeader {
                visible: setup.hasFixedList && setup.kindsPresent.length >= 3
                label: L10n.quizSetupWhat
            }
            ChoiceChips {
                visible: setup.hasFixedList && setup.kindsPresent.length >= 3
                Layout.fillWidth: true
                namePrefix: "kindFilter"
                values: setup.kindsPresent
                labels: setup.kindsPresent.map(k => k < 0 ? L10n.quizScopeAll : page.kindLabels[k])
                selected: setup.kindFilter
                onActivated: (value) => setup.kindFilter = value
            }

            // a free choice
            SettingsSectionHeader {
                visible: !setup.hasFixedList
                label: L10n.quizSetupWhat
            }
            ChoiceChips {
                visible: !setup.hasFixedList
                Layout.fillWidth: true
                namePrefix: "kind"
                values: [0, 1, 2]
                labels: page.kindLabels
                selected: setup.kind
                onActivated: (value) => setup.kind = value
            }
            SettingsSectionHeader {
                visible: !setup.hasFixedList
                label: L10n.quizSetupBodyPart
            }
            ChoiceChips {
                visible: !setup.hasFixedList
                Layout.fillWidth: true
                namePrefix: "limb"
                values: [-1, 0, 1, 2, 3]
                labels: [L10n.quizScopeAll].concat(page.limbLabels)
                selected: setup.limb
                onActivated: (value) => setup.limb = value
            }

            SettingsSectionHeader { label: L10n.quizSetupQuestions }
            ChoiceChips {
                Layout.fillWidth: true
                namePrefix: "count"
                values: [10, 20, 40, 80]
                labels: values.map(n => Number(n).toLocaleString(Qt.locale(L10n.localeName), "f", 0))
                selected: setup.count
                onActivated: (value) => setup.count = value
            }

            SettingsSectionHeader { label: L10n.quizSetupMode }
            ChoiceChips {
                Layout.fillWidth: true
                namePrefix: "mode"
                values: setup.availableModes
                labels: setup.availableModes.map(m => page.modeLabels[m])
                selected: setup.effectiveMode
                onActivated: (value) => setup.mode = value
            }

            Item { implicitHeight: 8 }
            PrimaryButton {
                objectName: "quizSetupStart"
                visible: setup.previewCount > 0
                Layout.fillWidth: true
                text: L10n.current.quizStartQuestions(setup.previewCount)
                onClicked: page.start()
            }
            Text {
                objectName: "quizSetupNothing"
                visible: setup.previewCount === 0
                Layout.fillWidth: true
                text: L10n.quizSetupNothingToQuiz
                wrapMode: Text.Wrap
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            TextButton {
                objectName: "quizSetupAssign"
                visible: setup.canAssign
                text: L10n.assignmentCreate
                onClicked: setup.assign(page.title)
            }
        }
    }
}
