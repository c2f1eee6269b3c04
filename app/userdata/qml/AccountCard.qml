import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The account section's card: an invitation to sign in, or who is signed in and the sync.
SurfaceCard {
    id: card
    objectName: cardState.signedIn ? "account_card" : cardState.available ? "account_signin" : "account_unavailable"
    property alias state: cardState
    AccountCardState { id: cardState }

    padding: 16
    tappable: !cardState.signedIn && cardState.available
    onTapped: cardState.openSignIn()
    implicitHeight: row.implicitHeight + 32

    RowLayout {
        id: row
        width: parent.width
        spacing: 14
        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: "account_circle"
            outlined: !cardState.signedIn
            color: cardState.available ? "#1E3A6C" : Theme.slate
            size: 28
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: cardState.title
                wrapMode: Text.Wrap
                color: Theme.ink
                font: Theme.font("titleMedium")
            }
            Text {
                objectName: "account_status"
                Layout.fillWidth: true
                text: cardState.status
                wrapMode: Text.Wrap
                color: Theme.slate
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Flow {
                Layout.fillWidth: true
                visible: cardState.signedIn
                spacing: 4
                TextButton {
                    objectName: "account_sync_now"
                    text: L10n.syncNow
                    enabled: cardState.canSyncNow
                    onClicked: cardState.syncNow()
                }
                TextButton {
                    objectName: "account_signout"
                    text: L10n.accountSignOut
                    onClicked: cardState.signOut()
                }
                TextButton {
                    objectName: "account_delete"
                    text: L10n.accountDelete
                    textColor: "#B3261E"
                    onClicked: deleteDialog.open()
                }
            }
        }
        AppIcon {
            visible: !cardState.signedIn && cardState.available
            name: "chevron_right"
            color: Theme.slate
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "account_delete_dialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, parent ? parent.width - 48 : 440)
        padding: 24
        title: L10n.accountDeleteTitle
        Overlay.modal: Rectangle { color: Qt.rgba(0.07, 0.09, 0.15, 0.3) }
        background: Rectangle { color: Theme.white; radius: 26 }
        header: Text {
            text: deleteDialog.title
            font: Theme.font("titleLarge")
            color: Theme.ink
            leftPadding: 24; rightPadding: 24; topPadding: 24
            wrapMode: Text.Wrap
        }
        contentItem: Text {
            text: L10n.accountDeleteBody
            wrapMode: Text.Wrap
            font: Theme.font("bodyMedium")
            color: Theme.slate
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton { text: L10n.actionCancel; onClicked: deleteDialog.reject() }
            Button {
                id: confirm
                objectName: "account_delete_confirm"
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                text: L10n.accountDeleteConfirm
                implicitHeight: 44
                background: Rectangle { radius: 14; color: confirm.pressed ? "#8F1D17" : "#B3261E" }
                contentItem: Text { text: confirm.text; color: "white"; font: Theme.font("titleSmall"); horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: deleteDialog.accept()
            }
        }
        onAccepted: cardState.deleteConfirmed()
    }
}
