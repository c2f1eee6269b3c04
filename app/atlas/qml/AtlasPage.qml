import QtQuick
import Veltrisa.App

// The atlas tab: the whole human body in the 3D viewer under the page's title.
Rectangle {
    id: page
    property string title
    property bool shown: true
    color: Theme.paper
    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        AppIconButton {
            id: landmarksToggle
            objectName: "landmarksToggle"
            iconName: "adjust"
            tooltip: L10n.layerLandmarks
            Accessible.checkable: true
            Accessible.checked: viewer.landmarksShown
            onClicked: viewer.landmarksShown = !viewer.landmarksShown
            background: Rectangle {
                radius: 22
                color: viewer.landmarksShown ? "#FFE08A" : (landmarksToggle.pressed ? "#EFEDE8" : (landmarksToggle.hovered ? "#F7F5F0" : "#FFFFFF"))
                border.width: landmarksToggle.visualFocus ? 2 : 1
                border.color: landmarksToggle.visualFocus ? "#1E3A6C" : (viewer.landmarksShown ? "#C99A00" : "#E3DFD6")
            }
        }
        AppIconButton {
            iconName: "settings"
            tooltip: L10n.settingsTitle
            onClicked: RootNavigator.pushRoute("settings")
        }
    }
    AtlasViewer {
        id: viewer
        objectName: "atlasViewer"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        wholeBody: true
        active: page.shown
    }
    // The tab opens plainly: it puts back the view last left and keeps saving it.
    AtlasViewSave {
        objectName: "atlasViewSave"
        host: viewer.host
        landmarksShown: viewer.landmarksShown
        onSelectionRestored: (partId, name) => viewer.pickedPart = name
        onLandmarksRestored: viewer.landmarksShown = true
    }
}
