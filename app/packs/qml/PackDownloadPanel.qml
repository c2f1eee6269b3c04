import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Downloads a list of packs in the foreground: why it waits, how far it is, what went wrong,
// and the buttons to go on, try again or cancel.
Item {
    id: panel
    objectName: "packDownloadPanel"
    property alias packIds: panelState.packIds
    property alias cancelLabel: panelState.cancelLabel
    // On the 3D viewer's backdrop the title and icon follow its background.
    property bool onViewerBackdrop: false
    property bool darkBackdrop: true
    readonly property alias panelState: panelState
    signal done()
    signal cancelled()

    readonly property color titleColor: onViewerBackdrop ? (darkBackdrop ? "#F3F5F9" : Theme.ink) : Theme.ink
    readonly property color lineColor: onViewerBackdrop ? (darkBackdrop ? "#B9C0CE" : Theme.slate) : Theme.slate

    implicitWidth: 380
    implicitHeight: column.implicitHeight

    PackDownloadPanelState {
        id: panelState
        onDone: panel.done()
        onCancelled: panel.cancelled()
    }
    Component.onCompleted: panelState.start()

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        AppIcon {
            objectName: "packPanel_icon"
            Layout.alignment: Qt.AlignHCenter
            name: panelState.iconName
            size: 40
            color: panel.onViewerBackdrop ? panel.titleColor : Theme.navy
        }
        Text {
            objectName: "packPanel_title"
            Layout.fillWidth: true
            text: panelState.title
            color: panel.titleColor
            font: Theme.font("titleMedium")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "packPanel_message"
            Layout.fillWidth: true
            visible: text.length > 0
            text: panelState.message
            color: panel.lineColor
            font: Theme.font("bodyMedium")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        ColumnLayout {
            objectName: "packPanel_progress"
            Layout.fillWidth: true
            visible: panelState.showProgress
            spacing: 8
            Text {
                objectName: "packPanel_progressText"
                Layout.alignment: Qt.AlignHCenter
                text: panelState.progressText
                color: panel.lineColor
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            PackProgressBar {
                Layout.fillWidth: true
                from: 0
                to: 1
                value: panelState.fraction
                indeterminate: panelState.indeterminate
            }
            Text {
                Layout.fillWidth: true
                text: panelState.onceNote
                color: panel.lineColor
                font: Theme.font("bodySmall")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            spacing: 10
            PrimaryButton {
                leftPadding: 20
                rightPadding: 20
                objectName: "packPanel_downloadNow"
                visible: panelState.showDownloadNow
                fullWidth: false
                text: L10n.downloadNow
                onClicked: panelState.run()
            }
            PrimaryButton {
                leftPadding: 20
                rightPadding: 20
                objectName: "packPanel_tryAgain"
                visible: panelState.showTryAgain
                fullWidth: false
                text: L10n.downloadTryAgain
                onClicked: panelState.start()
            }
            OutlinedButton {
                leftPadding: 20
                rightPadding: 20
                objectName: "packPanel_cancel"
                fullWidth: false
                text: panelState.cancelText
                onClicked: panelState.cancel()
            }
        }
    }
}
