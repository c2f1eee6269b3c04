import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Sends the atlas's view as a link: a message, the pins to go along, the QR code of the
// link, copy and share. Everything follows the sheet's state as the user types or ticks.
AtlasSheet {
    id: sheet
    objectName: "viewShareSheet"
    property ViewShareSheetState share: null
    title: L10n.shareThisView
    maxHeightRatio: 0.9
    onClosed: share = null

    function openFor(state) {
        share = state
        messageField.text = state.message
        open()
    }

    Text {
        width: parent.width
        text: L10n.shareViewExplainer
        wrapMode: Text.Wrap
        font.pointSize: 13.5 * 0.75
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
    Item { width: 1; height: 10 }
    AppTextArea {
        id: messageField
        objectName: "shareMessageField"
        width: parent.width
        label: L10n.shareMessageOptional
        placeholderText: L10n.shareMessageHint
        onTextChanged: {
            if (text.length > 200) { text = text.substring(0, 200); cursorPosition = text.length }
            if (sheet.share) sheet.share.message = text
        }
    }
    Item { width: 1; height: 6; visible: sheet.share && sheet.share.hasPins }
    Text {
        visible: sheet.share !== null && sheet.share.hasPins
        width: parent.width
        text: L10n.sharePinsToInclude
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.family: Theme.fontFamily
        color: "#15202B"
    }
    Repeater {
        model: sheet.share ? sheet.share.pinRows : []
        delegate: RowLayout {
            id: row
            required property var modelData
            objectName: "sharePinRow"
            width: parent ? parent.width : 0
            spacing: 4
            CheckBox {
                objectName: "sharePinCheck"
                padding: 0
                checked: row.modelData.checked
                onToggled: sheet.share.setPinTicked(row.modelData.id, checked)
                Accessible.name: row.modelData.title
            }
            Column {
                Layout.fillWidth: true
                Text {
                    width: parent.width
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.family: Theme.fontFamily
                    color: "#15202B"
                    elide: Text.ElideRight
                }
                Text {
                    visible: row.modelData.subtitle.length > 0
                    width: parent.width
                    text: row.modelData.subtitle
                    textFormat: Text.PlainText
                    font.pointSize: 12.5 * 0.75
                    font.family: Theme.fontFamily
                    color: "#4A535E"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    Item { width: 1; height: 10 }
    Rectangle {
        objectName: "shareTooLong"
        visible: sheet.share !== null && sheet.share.tooLong
        width: parent.width
        height: tooLongText.implicitHeight + 24
        radius: 10
        color: "#FFF4CC"
        Text {
            id: tooLongText
            x: 12; y: 12
            width: parent.width - 24
            text: L10n.shareQrTooLongHelp
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.family: Theme.fontFamily
            color: "#4A3A00"
        }
    }
    Column {
        visible: sheet.share !== null && !sheet.share.tooLong
        width: parent.width
        spacing: 8
        QrCodeView {
            objectName: "shareQr"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 220
            data: sheet.share ? sheet.share.link : ""
            Accessible.role: Accessible.Graphic
            Accessible.name: L10n.shareQrCodeLabel
        }
        Text {
            width: parent.width
            text: L10n.shareScanWithCameraToOpen
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pointSize: 12.5 * 0.75
            font.family: Theme.fontFamily
            color: "#4A535E"
        }
    }
    Item { width: 1; height: 12 }
    RowLayout {
        width: parent.width
        spacing: 10
        OutlinedButton {
            objectName: "shareCopy"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: L10n.shareCopyLink
            enabled: sheet.share !== null && !sheet.share.tooLong
            onClicked: sheet.share.copyLink()
        }
        PrimaryButton {
            objectName: "shareSend"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: L10n.shareEllipsis
            enabled: sheet.share !== null && !sheet.share.tooLong
            onClicked: sheet.share.share()
        }
    }
    Item { width: 1; height: 12 }
    Text {
        width: parent.width
        text: L10n.shareEverythingInLink
        wrapMode: Text.Wrap
        lineHeight: 1.35
        font.pixelSize: 12
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
    Item { width: 1; height: 20 }
}
