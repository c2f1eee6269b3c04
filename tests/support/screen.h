#pragma once
// Screen tests: loading a real QML page into a window under the virtual display, finding its
// items by object name, and where screenshots go.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/shell/theme.h"

namespace veltrisa::testing {

// The first item under `root` (itself included) with the object name, depth first.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems())
    if (QQuickItem* f = findItem(c, name)) return f;
  return nullptr;
}

// Loads the page (a qrc: URL of the app's module, or a data: URL of inline QML) into the
// view at the size, with the brand font, and shows it. False, with the QML errors reported
// as test failures, when the page did not load or the window never showed.
inline bool showScreen(QQuickView& view, const QUrl& source, QSize size = {1200, 800}) {
  Theme::loadBrandFont();
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(size);
  view.setSource(source);
  for (const auto& e : view.errors()) ADD_FAILURE() << e.toString().toStdString();
  if (!view.rootObject()) return false;
  view.show();
  return QTest::qWaitForWindowExposed(&view);
}

// A data: URL for a page written inline in a test.
inline QUrl inlineQml(const QByteArray& qml) {
  return QUrl(QStringLiteral("data:text/plain,") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(qml))));
}

// The folder screenshots go to: VELTRISA_SCREENSHOT_DIR when set, else a temporary folder of
// this test run (removed when it ends), so that two runs never write the same file.
inline QString screenshotDir() {
  const QString named = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (!named.isEmpty()) {
    QDir().mkpath(named);
    return named;
  }
  static QTemporaryDir scratch;
  return scratch.path();
}
inline QString screenshotPath(const QString& fileName) { return screenshotDir() + QLatin1Char('/') + fileName; }

}  // namespace veltrisa::testing
