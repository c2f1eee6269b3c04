import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Every model pack, what is stored on this device, download one or all, remove, and the
// mobile-data permission for background downloads.
Rectangle {
    id: page
    objectName: "packPage"
    color: Theme.paper
    signal closed()
    readonly property alias pageState: pageState
    PackPageState { id: pageState }
    Keys.onEscapePressed: page.closed()

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.downloadsLabel
        AppIconButton {
            objectName: "packs_close"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.closed()
        }
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(720, page.width - 48)
            x: (page.width - width) / 2
            y: 16
            spacing: 10

            SurfaceCard {
                objectName: "packs_summary"
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 2 * padding
                ColumnLayout {
                    id: summary
                    width: parent.width
                    spacing: 10
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: L10n.downloadIntro
                        color: Theme.ink
                        font: Theme.font("bodyMedium")
                        wrapMode: Text.Wrap
                    }
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        objectName: "packs_storage"
                        Layout.fillWidth: true
                        text: pageState.storageText
                        color: Theme.slate
                        font: Theme.font("labelLarge")
                    }
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        objectName: "packs_unavailable"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: pageState.unavailableText
                        color: Theme.error
                        font: Theme.font("bodyMedium")
                        wrapMode: Text.Wrap
                    }
                    PrimaryButton {
                        leftPadding: 20
                        rightPadding: 20
                        objectName: "packs_downloadAll"
                        visible: pageState.showDownloadAll
                        Layout.fillWidth: true
                        text: "\u2193  " + pageState.downloadAllText
                        onClicked: pageState.downloadAll()
                    }
                }
            }

            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: cellularRow.implicitHeight + 2 * padding
                RowLayout {
                    id: cellularRow
                    width: parent.width
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: L10n.downloadMobileData
                            color: Theme.ink
                            font: Theme.font("titleSmall")
                            wrapMode: Text.Wrap
                        }
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: L10n.downloadMobileDataOffHint
                            color: Theme.muted
                            font: Theme.font("bodySmall")
                            wrapMode: Text.Wrap
                        }
                    }
                    AppSwitch {
                        objectName: "packs_cellular"
                        implicitWidth: 60
                        checked: pageState.cellular
                        onToggled: pageState.setCellular(checked)
                    }
                }
            }

            Repeater {
                model: pageState.packs
                delegate: ColumnLayout {
                    required property string packId
                    required property string name
                    required property string section
                    required property string status
                    required property bool hasJob
                    required property string progressText
                    required property real fraction
                    required property string action
                    required property bool firstOfSection
                    Layout.fillWidth: true
                    spacing: 6
                    SettingsSectionHeader {
                        visible: firstOfSection
                        label: section
                    }
                    PackRow {
                        objectName: "packRow_" + packId
                        Layout.fillWidth: true
                        packId: parent.packId
                        name: parent.name
                        status: parent.status
                        hasJob: parent.hasJob
                        progressText: parent.progressText
                        fraction: parent.fraction
                        action: parent.action
                        onDownloadRequested: pageState.downloadOne(packId)
                        onRemoveRequested: pageState.confirmRemove(packId)
                        onCancelRequested: pageState.cancel(packId)
                    }
                }
            }
        }
    }

    // The page's questions: download everything, mobile data, remove.
    Dialog {
        id: question
        objectName: "packs_question"
        modal: true
        closePolicy: Popup.CloseOnEscape
        visible: pageState.asking
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
        padding: 24
        onRejected: if (pageState.asking) pageState.answer(false)
        background: Rectangle { radius: 22; color: "#FFFFFF" }
        contentItem: ColumnLayout {
            spacing: 20
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "packs_questionText"
                Layout.fillWidth: true
                text: pageState.questionText
                color: Theme.ink
                font: Theme.font("bodyLarge")
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10
                OutlinedButton {
                    leftPadding: 20
                    rightPadding: 20
                    objectName: "packs_questionCancel"
                    fullWidth: false
                    text: L10n.actionCancel
                    onClicked: pageState.answer(false)
                }
                PrimaryButton {
                    leftPadding: 20
                    rightPadding: 20
                    objectName: "packs_questionOk"
                    fullWidth: false
                    text: pageState.questionOk
                    onClicked: pageState.answer(true)
                }
            }
        }
    }

    SnackBar {
        id: foot
        objectName: "packs_message"
        anchors.bottomMargin: 16
        visible: pageState.message.length > 0
        text: pageState.message
    }
}
