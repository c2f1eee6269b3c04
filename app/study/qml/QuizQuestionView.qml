import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One question: the mode control, the 3D view (the default content), the prompt and the
// answer area of the mode, then the feedback with its actions. On a wide window the view
// stands beside the question.
Item {
    id: root
    // The quiz state (HumanQuizState or one with the same members).
    property var quiz
    property var modes: [0, 1, 2]
    default property alias view: viewBox.data
    readonly property bool wide: width >= 1000
    // Right to left: on a wide window the question stands on the left.
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property var modeLabels: [L10n.quizModeNameIt, L10n.quizModeFindIt, L10n.quizModeTypeIt]

    Item {
        id: viewBox
        objectName: "quizViewBox"
        x: root.wide && root.mirrored ? panel.width + 32 : 16
        y: root.wide ? 16 : modeControl.y + modeControl.height + 12
        width: root.wide ? root.width - panel.width - 48 : root.width - 32
        height: root.wide ? root.height - 32 : Math.max(160, panel.y - y - 12)
    }
    Rectangle {
        // the rounded frame of the view
        anchors.fill: viewBox
        color: "transparent"
        radius: 20
        border.width: 1
        border.color: "#E3DFD6"
    }

    SegmentedChoice {
        id: modeControl
        objectName: "quizModeControl"
        x: root.wide ? panel.x : 16
        y: 16
        width: root.wide ? panel.width : root.width - 32
        values: root.modes
        labels: root.modes.map(m => root.modeLabels[m])
        selected: root.quiz ? root.quiz.mode : 0
        onActivated: (value) => root.quiz.setModeValue(value)
    }

    ColumnLayout {
        id: panel
        x: root.wide && !root.mirrored ? root.width - width - 16 : 16
        y: root.wide ? modeControl.y + modeControl.height + 16 : root.height - height - 16
        width: root.wide ? Math.min(440, root.width * 0.4) : root.width - 32
        spacing: 12

        Text {
            objectName: "quizPrompt"
            Layout.fillWidth: true
            text: root.quiz ? root.quiz.prompt : ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: 700
        }

        // name: the options, two a row when there is room
        GridLayout {
            objectName: "quizOptions"
            visible: root.quiz && root.quiz.effectiveMode === 0
            Layout.fillWidth: true
            columns: root.wide || root.width < 560 ? 1 : 2
            rowSpacing: 8
            columnSpacing: 8
            Repeater {
                model: root.quiz && root.quiz.effectiveMode === 0 ? root.quiz.options : []
                delegate: QuizOptionTile {
                    required property var modelData
                    required property int index
                    objectName: "quizOption-" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: modelData.name
                    answerState: modelData.state
                    busy: root.quiz.loading
                    onChosen: root.quiz.choose(index)
                }
            }
        }

        // type: the answer field until answered, a fresh one for each question
        Loader {
            active: root.quiz && root.quiz.effectiveMode === 2 && !root.quiz.answered
            visible: active
            Layout.fillWidth: true
            sourceComponent: TypedAnswerField {
                objectName: "typedAnswerField"
                busy: root.quiz ? root.quiz.loading : true
                onSubmitted: (text) => root.quiz.submitTyped(text)
            }
        }

        // find: the hint until answered
        Text {
            objectName: "quizFindHint"
            visible: root.quiz && root.quiz.effectiveMode === 1 && !root.quiz.answered
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.quiz && root.quiz.loading ? L10n.quizGettingModelReady : L10n.quizFindItHint
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        // the feedback and what comes next
        ColumnLayout {
            visible: root.quiz && root.quiz.answered
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "quizFeedback"
                Layout.fillWidth: true
                text: root.quiz ? root.quiz.feedback : ""
                wrapMode: Text.Wrap
                maximumLineCount: 8
                elide: Text.ElideRight
                color: root.quiz && root.quiz.pickedRight ? "#142A52" : "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextButton {
                    objectName: "quizOpenReference"
                    visible: root.quiz && root.quiz.canOpenReference
                    text: L10n.cardTitle
                    onClicked: root.quiz.openReference()
                }
                Item { Layout.fillWidth: true }
                PrimaryButton {
                    objectName: "quizNext"
                    fullWidth: false
                    text: root.quiz && root.quiz.lastQuestion ? L10n.quizFinish : L10n.quizNext
                    onClicked: root.quiz.next()
                }
            }
        }
    }
}
