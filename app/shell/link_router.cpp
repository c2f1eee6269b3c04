#include "app/shell/link_router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrlQuery>
#include <array>

#include "app/shell/app_localizations.h"
#include "app/shell/root_navigator.h"
#include "platform/engine/ui_binding.h"
#include "platform/log/log.h"

namespace veltrisa {
namespace {

const QString kLog = QStringLiteral("Links");

std::array<LinkKindOpener, 3>& openers() {
  static std::array<LinkKindOpener, 3> o;
  return o;
}

std::deque<QString>& queue() {
  static std::deque<QString> q;
  return q;
}

[[noreturn]] void raise(PayloadProblem problem) { throw PayloadException(PayloadError{problem}); }

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Percent-decoding of a URI component ("+" stays "+"); none for a broken escape or for
// escaped bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
  if (!text.contains(QLatin1Char('%'))) return text;
  QByteArray bytes;
  const QByteArray utf8 = text.toUtf8();
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c != '%') {
      bytes.append(c);
      continue;
    }
    if (i + 2 >= utf8.size()) return std::nullopt;
    const int hi = hexValue(QChar(utf8[i + 1])), lo = hexValue(QChar(utf8[i + 2]));
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.append(char(hi * 16 + lo));
    i += 2;
  }
  if (!isWellFormedUtf8(bytes)) return std::nullopt;
  return QString::fromUtf8(bytes);
}

bool isAcceptedWebHost(const QString& host) {
  const QString web = webHost().toLower();
  if (host == QLatin1String("localhost")) return true;
  if (!web.isEmpty() && (host == web || host == QStringLiteral("www.") + web)) return true;
  return isWebAppHost(host);
}

}  // namespace

void setLinkKindOpener(LinkKind kind, LinkKindOpener opener) { openers()[indexOf(kind)] = std::move(opener); }
bool hasLinkKindOpener(LinkKind kind) { return bool(openers()[indexOf(kind)]); }

QString unsupportedLinkAnswer(LinkKind kind) { return QStringLiteral("not supported ") + nameOf(kind); }

QString webAppHost() { return QStringLiteral(VELTRISA_WEB_APP_HOST).toLower(); }
QString secondWebAppHost() { return QStringLiteral(VELTRISA_WEB_APP_HOST2).toLower(); }

bool isWebAppHost(const QString& host) {
  const QString h = host.toLower();
  const QString first = webAppHost(), second = secondWebAppHost();
  if (!first.isEmpty() && h == first) return true;
  if (second.isEmpty()) return false;
  return h == second || h.endsWith(QLatin1Char('.') + second);
}

std::optional<AppLink> parseAppLink(const QUrl& uri) {
  if (!uri.isValid()) return std::nullopt;
  const QString scheme = uri.scheme().toLower();
  const QString host = uri.host().toLower();
  QString path;
  if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && isAcceptedWebHost(host))
    path = uri.path(QUrl::FullyEncoded);
  else if (scheme == QLatin1String("veltrisa"))
    path = host.isEmpty() ? uri.path(QUrl::FullyEncoded) : QLatin1Char('/') + host + uri.path(QUrl::FullyEncoded);
  else
    return std::nullopt;
  QString first;
  for (const QString& segment : path.split(QLatin1Char('/')))
    if (!segment.isEmpty()) {
      first = segment;
      break;
    }
  if (first.isEmpty()) return std::nullopt;
  const auto kind = linkKindFromPathWord(first);
  if (!kind) return std::nullopt;
  QString payload = uri.fragment(QUrl::FullyEncoded);
  if (payload.isEmpty()) payload = QUrlQuery(uri.query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("p"), QUrl::FullyEncoded);
  if (auto decoded = percentDecoded(payload)) payload = *decoded;
  return AppLink{*kind, payload};
}

ReadAppLink readLink(const QString& text) {
  const QString trimmed = text.trimmed();
  const QUrl uri(trimmed, QUrl::StrictMode);
  if (trimmed.isEmpty() || !uri.isValid() || uri.scheme().isEmpty()) raise(PayloadProblem::unknownKind);
  const auto link = parseAppLink(uri);
  if (!link) raise(PayloadProblem::unknownKind);
  return {decodeSharePayload(link->payload), link->kind};
}

// --- opening ---

namespace {

QString failed(PayloadProblem problem) {
  showPayloadError(problem);
  log::line(kLog, QStringLiteral("link refused (") + nameOf(problem) + QLatin1Char(')'));
  return QStringLiteral("error ") + nameOf(problem);
}

}  // namespace

void showLinkMessage(const QString& message) {
  LinkRouter& r = LinkRouter::instance();
  r.lastMessage_ = message;
  const CatalogRef t = catalogOf();
  emit r.errorDialogRequested(t->shareLinkCannotOpen(), message, t->tourClose());
}

QString openAppLinkNow(const QString& link) {
  if (!RootNavigator::instance().mounted()) {
    queue().push_back(link);
    engine::UiBinding::ensureInitialized().addPostFrameCallback(&drainPendingLinks);
    return QStringLiteral("queued");
  }
  ReadAppLink read;
  try {
    read = readLink(link);
  } catch (const PayloadException& e) {
    if (e.record().problem == PayloadProblem::unknownKind) return QStringLiteral("not ours");
    return failed(e.record().problem);
  }
  const LinkKindOpener& open = openers()[indexOf(read.kind)];
  if (!open) {
    // Read but not openable by this build: said so, never dropped in silence.
    showLinkMessage(catalogOf()->shareLinkKindNotYet());
    log::line(kLog, QStringLiteral("no opener for ") + nameOf(read.kind) + QStringLiteral(" links"));
    return unsupportedLinkAnswer(read.kind);
  }
  try {
    const QString answer = open(read.object);
    log::line(kLog, QStringLiteral("opened ") + nameOf(read.kind));
    return answer;
  } catch (const PayloadException& e) {
    return failed(e.record().problem == PayloadProblem::unknownKind ? PayloadProblem::malformed : e.record().problem);
  }
}

QFuture<QString> openAppLink(const QString& link) { return QtFuture::makeReadyFuture(openAppLinkNow(link)); }

const std::deque<QString>& pendingLinks() { return queue(); }

void drainPendingLinks() {
  if (!RootNavigator::instance().mounted()) {
    engine::UiBinding::ensureInitialized().addPostFrameCallback(&drainPendingLinks);
    return;
  }
  std::deque<QString> links;
  links.swap(queue());
  for (const QString& l : links) openAppLinkNow(l);
}

QString payloadErrorMessage(PayloadProblem problem) {
  const CatalogRef t = catalogOf();
  switch (problem) {
    case PayloadProblem::newerVersion: return t->shareLinkNewerVersion();
    case PayloadProblem::tooLarge: return t->shareLinkTooLarge();
    default: return t->shareLinkDamaged();
  }
}

void showPayloadError(PayloadProblem problem) { showLinkMessage(payloadErrorMessage(problem)); }

QString linkDialogPrefill(const QString& clipboardText) {
  const QString t = clipboardText.trimmed();
  const QString web = webHost();
  if ((!web.isEmpty() && t.contains(web, Qt::CaseInsensitive)) || t.startsWith(QLatin1String("veltrisa:"))) return t;
  return {};
}

void resetLinkRouterForTesting() {
  queue().clear();
  for (auto& o : openers()) o = nullptr;
  LinkRouter::instance().clearLastDialogMessage();
}

// --- for the screens ---

LinkRouter& LinkRouter::instance() {
  static auto* r = new LinkRouter();
  return *r;
}

LinkRouter* LinkRouter::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

QString LinkRouter::prefillFromClipboard() const {
  const QClipboard* c = QGuiApplication::clipboard();
  return linkDialogPrefill(c ? c->text() : QString());
}

void LinkRouter::openLinkDialog() { emit openLinkDialogRequested(prefillFromClipboard()); }

QString LinkRouter::openFromDialog(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  const QString answer = openAppLinkNow(t);
  if (answer == QLatin1String("not ours")) RootNavigator::instance().showSnack(catalogOf()->shareLinkNotOurs());
  return answer;
}

}  // namespace veltrisa
