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
    readonly property bool rightToLeft: L10n.localeName === "ar" || L10n.localeName.startsWith("ar_")
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    StackView {
        id: navigator
        objectName: "rootNavigator"
        anchors.fill: parent
        initialItem: TabShell {}
        Component.onCompleted: RootNavigator.setMounted(true)
        Component.onDestruction: RootNavigator.setMounted(false)
    }

    Component {
        id: signInRoute
        SignInScreen {
            onClosed: (result) => {
                navigator.pop()
                RootNavigator.routeClosed("sign-in", result)
            }
        }
    }

    Component {
        id: settingsRoute
        SettingsPage {
            onClosed: {
                navigator.pop()
                RootNavigator.routeClosed("settings", true)
            }
        }
    }

    Component {
        id: quizSetupRoute
        QuizSetupPage { onClosed: RootNavigator.routeClosed("quiz-setup", true) }
    }

    Connections {
        target: RootNavigator
        function onPushRequested(name) {
            if (name === "sign-in") navigator.push(signInRoute, {}, StackView.PushTransition)
            else if (name === "settings") navigator.push(settingsRoute, {}, StackView.PushTransition)
            else if (name === "quiz-setup") navigator.push(quizSetupRoute, {}, StackView.PushTransition)
        }
        function onSnackRequested(text, durationMs) { snack.show(text, durationMs) }
    }

    SnackBar { id: snack }
}
