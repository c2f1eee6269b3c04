import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The frame of a reference page: a back bar over one scrolling column at most 720 wide.
// The page closes itself when "Show in 3D" hands the atlas a request (the pages below it
// follow one by one as each comes to the top), so the atlas tab is what the user sees.
Rectangle {
    id: frame
    // Embedded: the detail half of a list page (no back bar, a plain surface).
    property bool embedded: false
    color: embedded ? "#F7F5F0" : Theme.paper
    signal closed(var result)
    property string barTitle: ""
    property bool closeOnAtlasRequest: !embedded
    default property alias content: column.data
    property alias column: column
    property alias flickable: flick
    property bool leaveForAtlas: false
    Keys.onEscapePressed: frame.closed(false)

    Connections {
        target: AtlasFocus
        enabled: frame.closeOnAtlasRequest
        function onRequested() {
            frame.leaveForAtlas = true
            if (frame.StackView.status === StackView.Active || frame.StackView.view === null) frame.closed(false)
        }
    }
    StackView.onActivated: if (leaveForAtlas) frame.closed(false)

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: frame.barTitle
        visible: !frame.embedded
        height: visible ? implicitHeight : 0
        z: 1
        AppIconButton {
            objectName: "reference_back"
            iconName: "close"
            tooltip: L10n.commonBack
            onClicked: frame.closed(false)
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
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(720, frame.width - 40)
            x: (frame.width - width) / 2
            y: frame.embedded ? 20 : 8
            spacing: 10
        }
    }
}
