#include "app/shell/share_actions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>

#include "app/shell/app_localizations.h"
#include "app/shell/root_navigator.h"
#include "platform/log/log.h"

namespace veltrisa {
namespace {

UrlOpener& opener() {
  static UrlOpener o = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return o;
}

}  // namespace

void setShareUrlOpener(UrlOpener o) {
  opener() = o ? std::move(o) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void copyTextWithNotice(const QString& text) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
  RootNavigator::instance().showSnack(catalogOf()->shareLinkCopied());
}

QUrl shareMailUrl(const QString& text, const QString& subject) {
  // Every reserved character of the texts is escaped, so a text cannot add headers.
  const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  QString url = QStringLiteral("mailto:?");
  if (!subject.isEmpty()) url += QStringLiteral("subject=") + enc(subject) + QLatin1Char('&');
  url += QStringLiteral("body=") + enc(text);
  return QUrl(url, QUrl::StrictMode);
}

bool shareOrCopy(const QString& text, const QString& subject) {
  if (!text.trimmed().isEmpty() && opener()(shareMailUrl(text, subject))) return true;
  log::line(QStringLiteral("Share"), QStringLiteral("no mail program took the link; copied instead"));
  copyTextWithNotice(text);
  return false;
}

ShareActions* ShareActions::create(QQmlEngine*, QJSEngine*) {
  static auto* s = new ShareActions();
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  return s;
}

}  // namespace veltrisa
