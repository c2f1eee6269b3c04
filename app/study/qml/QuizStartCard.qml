import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The mode choice of a quiz and the hint of the shown mode for what is asked.
ColumnLayout {
    id: card
    property alias mode: start.mode
    property alias modes: start.modes
    property alias kind: start.kind
    readonly property alias shownMode: start.shownMode
    signal modeChosen(int mode)
    spacing: 8

    QuizStartCardState { id: start }

    SegmentedChoice {
        objectName: "quizStartModes"
        Layout.fillWidth: true
        values: start.modes
        labels: start.labels
        selected: start.shownMode
        onActivated: (value) => card.modeChosen(value)
    }
    Text {
        objectName: "quizStartHint"
        Layout.fillWidth: true
        text: start.hint
        color: "#4A535E"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
