#pragma once
// The root navigator as the app's code reaches it: named full-page routes pushed above the
// tab shell, their results, and the snack messages of the root page.
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

class RootNavigator : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
 public:
  static RootNavigator& instance();
  static RootNavigator* create(QQmlEngine*, QJSEngine*);

  static constexpr int kSnackMs = 4000;

  bool mounted() const { return mounted_; }
  // The root page says when its navigator exists.
  Q_INVOKABLE void setMounted(bool mounted);

  // Pushes the named route of the screen table with its arguments (set as the page's
  // properties: an item id, a model id…); resolves with the page's result (false when closed
  // otherwise, and at once for a route the table lacks).
  QFuture<QVariant> push(const QString& routeName, const QVariantMap& arguments = {});
  Q_INVOKABLE void pushRoute(const QString& routeName, const QVariantMap& arguments = {}) { push(routeName, arguments); }
  // The page of the route closed with a result.
  Q_INVOKABLE void routeClosed(const QString& routeName, const QVariant& result);
  Q_INVOKABLE void showSnack(const QString& text);

 signals:
  void mountedChanged();
  void pushRequested(const QString& routeName, const QUrl& page, const QVariantMap& arguments);
  void snackRequested(const QString& text, int durationMs);

 private:
  RootNavigator() = default;
  bool mounted_ = false;
  QHash<QString, std::shared_ptr<QPromise<QVariant>>> pending_;
  QStringList stack_{QStringLiteral("/")};
};

// Pushes the sign-in page; true only when it closed because a user signed in.
QFuture<bool> openSignInSheet();

}  // namespace veltrisa
