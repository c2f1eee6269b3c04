import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The human quiz: its questions one by one on the region model, then the result summary.
Rectangle {
    id: page
    objectName: "humanQuizPage"
    color: Theme.paper
    property alias title: quizState.title
    // The mode by number or by name ("name", "find", "type").
    property var mode: 0
    onModeChanged: quizState.setModeFrom(mode)
    Component.onCompleted: quizState.setModeFrom(mode)
    property alias itemKeys: quizState.itemKeys
    readonly property alias quiz: quizState
    signal closed()
    Keys.onEscapePressed: page.close()

    function close() {
        page.closed()
        if (page.StackView.view && page.StackView.view.currentItem === page) page.StackView.view.pop()
    }

    HumanQuizState { id: quizState }

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: quizState.title
        AppIconButton {
            objectName: "quizClose"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.close()
        }
    }
    Rectangle {
        id: track
        objectName: "quizProgress"
        property real value: quizState.progress
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 6
        color: "#ECE8E0"
        Rectangle {
            width: parent.width * track.value
            height: parent.height
            color: "#1E3A6C"
        }
    }

    Item {
        id: body
        anchors.top: track.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        QuizResultSummary {
            objectName: "quizSummary"
            anchors.fill: parent
            visible: quizState.finished
            score: quizState.score
            total: quizState.count
            onDone: page.close()
        }

        QuizQuestionView {
            id: question
            objectName: "quizQuestionView"
            anchors.fill: parent
            visible: !quizState.finished
            quiz: quizState
            // A new region gets a new viewer; the summary releases it.
            Loader {
                id: viewerLoader
                objectName: "quizViewerLoader"
                property int key: quizState.viewerKey
                anchors.fill: parent
                active: key >= 0 && !quizState.finished
                onKeyChanged: {
                    active = false
                    active = Qt.binding(() => key >= 0 && !quizState.finished)
                }
                sourceComponent: QuizViewer {
                    objectName: "quizViewer"
                    limb: viewerLoader.key
                    viewDir: quizState.viewDir
                    quiz: quizState
                    markerShown: quizState.hasMarker
                    marker: quizState.marker
                }
            }
        }
    }
}
