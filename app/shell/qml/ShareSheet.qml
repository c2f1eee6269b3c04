import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrisa.App

// The sheet through which a link goes to another person: its title, the caller's header,
// the link as a QR code with the scan hint, the link text, Copy link and Share…, and the
// note that everything is in the link. Share opens the mail program with `shareText` and
// `subject` (the clipboard when there is none).
Popup {
    id: sheet
    objectName: "shareSheet"
    property string title
    property string link
    property string subject
    property string shareText
    default property alias header: headerSlot.data
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: T.Overlay.overlay
    width: parent ? Math.min(parent.width, 720) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(column.implicitHeight + 32, parent ? parent.height * 0.9 : 600)
    padding: 0
    T.Overlay.modal: Rectangle { color: "#42000000" }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#FFFFFF" }
    }
    contentItem: Flickable {
        id: flick
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            x: 20
            width: flick.width - 40
            spacing: 12
            Rectangle { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 10; width: 36; height: 4; radius: 2; color: "#D5D1C8" }
            Text {
                Layout.fillWidth: true
                text: sheet.title
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                font.family: Theme.fontFamily
                color: "#15202B"
            }
            Item {
                id: headerSlot
                Layout.fillWidth: true
                implicitHeight: childrenRect.height
            }
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 220
                implicitHeight: 220
                QrCodeView {
                    id: qr
                    objectName: "shareSheetQr"
                    size: 220
                    data: sheet.link
                    visible: !tooLong
                    Accessible.role: Accessible.Graphic
                    Accessible.name: L10n.shareQrCodeLabel
                }
                Text {
                    objectName: "shareSheetQrTooLong"
                    anchors.centerIn: parent
                    visible: qr.tooLong
                    text: L10n.shareQrTooLong
                    font.pixelSize: 13
                    font.family: Theme.fontFamily
                    color: "#4A535E"
                }
            }
            Text {
                Layout.fillWidth: true
                text: L10n.shareScanWithCameraToOpen
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pointSize: 12.5 * 0.75
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
            LinkTextBox { Layout.fillWidth: true; text: sheet.link }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                OutlinedButton {
                    objectName: "shareSheetCopy"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: L10n.shareCopyLink
                    onClicked: ShareActions.copyWithNotice(sheet.link)
                }
                PrimaryButton {
                    objectName: "shareSheetShare"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: L10n.shareEllipsis
                    onClicked: ShareActions.share(sheet.shareText, sheet.subject)
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                text: L10n.shareEverythingInLink
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
    }
}
