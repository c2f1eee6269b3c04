import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Today's review: how many cards and about how long, and the start of the review quiz.
Rectangle {
    id: card
    objectName: "reviewTodayCard"
    readonly property alias review: review
    // Where the review quiz is pushed: the page's StackView; without one the card asks
    // whoever holds it through startRequested.
    property var stackView: StackView.view
    signal startRequested(var props)
    color: "#15202B"
    radius: 20
    implicitHeight: column.implicitHeight + 36

    ReviewTodayState { id: review }

    Component {
        id: quizPage
        HumanQuizPage {}
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 6
        Text {
            text: L10n.reviewToday
            color: "#C9D3E6"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: 700
        }
        Text {
            objectName: "reviewTodayCount"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: review.count > 0 ? L10n.current.reviewCountToReview(review.count) : L10n.reviewNothingDue
            color: "#FFFFFF"
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.weight: 800
        }
        Text {
            objectName: "reviewTodayMinutes"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: review.count > 0 ? L10n.current.reviewAboutMinutes(review.minutes) : L10n.reviewComeBackTomorrow
            color: "#C9D3E6"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { implicitHeight: 6 }
        Button {
            id: start
            objectName: "reviewTodayStart"
            Layout.fillWidth: true
            implicitHeight: 48
            enabled: review.count > 0
            text: L10n.reviewStart
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: 700
            background: Rectangle {
                radius: 14
                color: "#8FB3F0"
                opacity: start.enabled ? 1 : 0.45
            }
            contentItem: Text {
                text: start.text
                font: start.font
                color: "#0C1A3A"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                const props = { title: L10n.reviewDaily, mode: 0, itemKeys: review.itemKeys }
                if (card.stackView) card.stackView.push(quizPage, props)
                else card.startRequested(props)
            }
        }
    }
}
