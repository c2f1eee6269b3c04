import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The home screen: the pages of the tabs over the bottom navigation bar. Every page stays
// alive while the shell lives; the atlas is created the first time its tab shows.
Rectangle {
    id: shell
    objectName: "tabShell"
    color: Theme.paper
    property alias state: tabState
    // Texts of the tabs, from the current catalog.
    readonly property var labels: ({
        "today": tabState.layout === "learner" ? L10n.tabToday : L10n.commonTabHome,
        "atlas": L10n.tabAtlas,
        "learn": L10n.tabLearn,
        "progress": L10n.tabProgress,
        "library": L10n.tabLibrary
    })

    TabShellState { id: tabState }

    readonly property var icons: ({
        "today": tabState.layout === "learner" ? "explore" : "home",
        "atlas": "view_in_ar",
        "learn": "replay",
        "progress": "bar_chart",
        "library": "library_books"
    })

    StackLayout {
        id: pages
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: nav.top
        currentIndex: tabState.currentIndex
        Repeater {
            model: tabState.tabs
            // Each tab's page comes from the screen table; a lazy page (the atlas) waits
            // until its tab has been shown once.
            delegate: Loader {
                id: pageLoader
                required property string modelData
                required property int index
                objectName: "page-" + modelData
                active: !ScreenRoutes.tabPageLazy(modelData) || tabState.shownTabs.indexOf(modelData) >= 0
                source: ScreenRoutes.tabPageUrl(modelData)
                onLoaded: {
                    if (item.title !== undefined)
                        item.title = Qt.binding(function () { return shell.labels[pageLoader.modelData] || "" })
                    if (item.shown !== undefined)
                        item.shown = Qt.binding(function () { return tabState.currentIndex === pageLoader.index })
                }
            }
        }
    }

    NavigationBar {
        id: nav
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        tabs: tabState.tabs
        labels: shell.labels
        icons: shell.icons
        currentIndex: tabState.currentIndex
        onSelected: (index) => tabState.selectIndex(index)
    }
}
