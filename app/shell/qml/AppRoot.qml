import QtQuick
import QtQuick.Controls
import Veltrisa.App

// The root of the app: the root navigator with the tab shell as its home, the named
// full-page routes above it, and the snack messages.
Rectangle {
    id: root
    objectName: "appRoot"
    color: Theme.paper
    // Arabic reads right to left: the whole layout is mirrored (the 3D view itself is not).
    // A language switch rebuilds the pages' lists first; the mirroring follows a moment
    // later, so no layout moves its items while a list is replacing them.
    readonly property bool wantsRightToLeft: L10n.localeName === "ar" || L10n.localeName.startsWith("ar_")
    property bool rightToLeft: wantsRightToLeft
    onWantsRightToLeftChanged: {
        rightToLeft = rightToLeft  // hold the current direction (ends the binding)
        mirrorTimer.restart()
    }
    Timer {
        id: mirrorTimer
        interval: 0
        onTriggered: root.rightToLeft = root.wantsRightToLeft
    }
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true
    // Sheets, dialogs and menus live in the window's overlay, outside this item: it mirrors too.
    Binding {
        target: root.Overlay.overlay
        property: "LayoutMirroring.enabled"
        value: root.rightToLeft
    }
    Binding {
        target: root.Overlay.overlay
        property: "LayoutMirroring.childrenInherit"
        value: true
    }

    StackView {
        id: navigator
        objectName: "rootNavigator"
        anchors.fill: parent
        initialItem: TabShell {}
        Component.onCompleted: RootNavigator.setMounted(true)
        Component.onDestruction: RootNavigator.setMounted(false)
    }

    // Every route's page comes from the screen table; a page that closes itself says so
    // with its closed(result) signal (no result counts as true).
    Connections {
        target: RootNavigator
        function onPushRequested(name, page, args) {
            const item = navigator.push(page, args, StackView.PushTransition)
            if (!item) {
                RootNavigator.routeClosed(name, false)
                return
            }
            if (item.closed !== undefined) {
                item.closed.connect(function (result) {
                    if (navigator.currentItem === item) navigator.pop()
                    RootNavigator.routeClosed(name, result === undefined ? true : result)
                })
            }
        }
        function onSnackRequested(text, durationMs) { snack.show(text, durationMs) }
    }

    SnackBar { id: snack }
    LinkDialogs {}
}
