import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The background download of wanted packs, or the packs that wait for Wi-Fi; a tap opens
// the packs page. Takes no space otherwise.
Item {
    id: banner
    objectName: "packDownloadBanner"
    signal tapped()
    readonly property alias bannerState: bannerState
    PackDownloadBannerState { id: bannerState }
    visible: bannerState.shown
    implicitHeight: bannerState.shown ? card.implicitHeight + 12 : 0

    SurfaceCard {
        id: card
        y: 12
        width: parent.width
        tappable: true
        onTapped: banner.tapped()
        implicitHeight: row.implicitHeight + 2 * padding
        RowLayout {
            id: row
            width: card.width - 2 * card.padding
            spacing: 14
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: bannerState.downloading ? "download" : "wifi"
                color: Theme.navy
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "packBanner_title"
                    Layout.fillWidth: true
                    text: bannerState.title
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: bannerState.downloading ? 700 : 500
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "packBanner_progress"
                    visible: bannerState.downloading
                    text: bannerState.progressText
                    color: Theme.slate
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                PackProgressBar {
                    Layout.fillWidth: true
                    visible: bannerState.downloading
                    from: 0
                    to: 1
                    value: bannerState.fraction
                    indeterminate: bannerState.indeterminate
                }
            }
        }
    }
}
