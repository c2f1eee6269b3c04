import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The study plan offer: a school icon, a title over a line, an optional close button, and
// the button that sets up a plan.
AppCard {
    id: card
    property bool dismissible: false
    signal dismissed()
    signal startRequested()
    implicitHeight: column.implicitHeight + 2 * padding
    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: "#E4EAF5"
                AppIcon { anchors.centerIn: parent; name: "school"; color: "#1E3A6C" }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: L10n.onboardingStudyPlanTitle
                    color: "#15202B"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: 700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    width: parent.width
                    text: L10n.onboardingStudyPlanText
                    color: "#5A6170"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            AppIconButton {
                objectName: "plan_dismiss"
                visible: card.dismissible
                iconName: "close"
                tooltip: L10n.commonDismiss
                onClicked: card.dismissed()
            }
        }
        PrimaryButton {
            objectName: "plan_start"
            Layout.fillWidth: true
            text: L10n.onboardingStudyPlanStart
            onClicked: card.startRequested()
        }
    }
}
