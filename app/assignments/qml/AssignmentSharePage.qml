import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Hands an assignment or a result to someone else: the link to copy, an e-mail with the
// share text, and for a result its card as a picture. Above the link sits its QR code.
Rectangle {
    id: page
    objectName: "assignmentSharePage"
    color: Theme.paper
    property string sheetTitle
    property string header
    property string subject
    property string shareText
    property string link
    property string resultPayload
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    AssignmentShareActions {
        id: actions
        onPictureReady: ok => copyPicture.enabled = ok
    }
    ResultViewState { id: result; payload: page.resultPayload }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.sheetTitle
        actionText: L10n.commonDoneButton
        onBack: page.closed(undefined)
        onAction: page.closed(undefined)
    }
    MaxWidthBox {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: 720
        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 36
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: 20
                y: 4
                width: parent.width - 40
                spacing: 12
                Text {
                    objectName: "shareHeader"
                    Layout.fillWidth: true
                    visible: page.header.length > 0
                    text: page.header
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                ResultSummaryCard {
                    id: card
                    objectName: "shareResultCard"
                    Layout.fillWidth: true
                    visible: result.valid
                    result: result
                }
                QrCodeView {
                    objectName: "shareQr"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: size
                    Layout.preferredHeight: size
                    size: 200
                    data: page.link
                    visible: !tooLong && page.link.length > 0
                    Accessible.role: Accessible.Graphic
                    Accessible.name: L10n.shareQrCodeLabel
                }
                LinkTextBox {
                    objectName: "shareLinkText"
                    Layout.fillWidth: true
                    text: page.link
                }
                PrimaryButton {
                    objectName: "shareCopyLink"
                    Layout.fillWidth: true
                    text: L10n.shareCopyLink
                    onClicked: actions.copyLink(page.link)
                }
                OutlinedButton {
                    objectName: "shareMail"
                    Layout.fillWidth: true
                    text: L10n.shareByEmail
                    onClicked: actions.mail(page.subject, page.shareText)
                }
                OutlinedButton {
                    id: copyPicture
                    objectName: "shareCopyPicture"
                    Layout.fillWidth: true
                    visible: result.valid
                    enabled: false
                    text: L10n.resultsCopyPicture
                    onClicked: actions.copyPicture()
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: L10n.shareEverythingInLink
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    // The picture is made once the card has been laid out and drawn.
    Timer {
        running: result.valid && card.width > 0
        interval: 120
        onTriggered: actions.capture(card)
    }
}
