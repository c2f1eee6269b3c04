import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The quiz on one animal species: its questions one by one on the species' model behind the
// pack gate, then the result summary.
Rectangle {
    id: page
    objectName: "animalQuizPage"
    color: Theme.paper
    property alias title: quizState.title
    property alias species: quizState.species
    // The mode by number or by name ("name", "find"; "type" asks as name).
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

    AnimalQuizState { id: quizState }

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
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 6
        color: "#ECE8E0"
        Rectangle {
            width: parent.width * quizState.progress
            height: parent.height
            color: "#1E3A6C"
        }
    }
    Item {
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
            objectName: "quizQuestionView"
            anchors.fill: parent
            visible: !quizState.finished
            quiz: quizState
            modes: [0, 1]
            // One species, one viewer for the whole quiz; the summary releases it.
            PackGate {
                anchors.fill: parent
                visible: !quizState.finished
                packIds: quizState.packIds
                onCloseRequested: page.close()
                content: Component {
                    AnimalViewer {
                        id: quizViewer
                        objectName: "animalQuizViewer"
                        speciesId: quizState.species
                        initialPeel: quizState.initialPeel
                        focusOnDoubleTap: false
                        onSceneReady: quizState.attachViewer(quizViewer.host)
                        onPartTapped: (mesh) => quizState.onPick(mesh)
                    }
                }
            }
        }
    }
}
