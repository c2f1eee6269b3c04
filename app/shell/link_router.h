#pragma once
// The one way in for every app link, from the link intake (command line, later starts,
// the desktop entry) and from the open-a-link dialog: it tells our links from others, reads
// the payload with every check, and hands the decoded object to the opener of its kind.
// Links that come before the root navigator exists wait and open after the first frame, in
// arrival order. Failures show a dialog; a link that is not ours shows nothing.
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>
#include <optional>

#include "app/shell/enums.h"
#include "app/shell/link_payload.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// Opens a decoded payload of one kind; returns the router's answer ("view",
// "assignment <id>", "results"); throws PayloadException for a payload its reader refuses.
using LinkKindOpener = std::function<QString(const ojson& object)>;
void setLinkKindOpener(LinkKind kind, LinkKindOpener opener);
bool hasLinkKindOpener(LinkKind kind);

// The answer for a kind of link this build has no opener for (yet).
QString unsupportedLinkAnswer(LinkKind kind);

// --- reading ---

// The hosts the links are read from (build settings).
QString webAppHost();
QString secondWebAppHost();
// The web app's host, the second web-app host or one of its subdomains.
bool isWebAppHost(const QString& host);

struct AppLink {
  LinkKind kind = LinkKind::view;
  QString payload;
  friend bool operator==(const AppLink&, const AppLink&) = default;
};
// The kind and the (percent-decoded) payload of one of our links; none for any other URI.
std::optional<AppLink> parseAppLink(const QUrl& uri);

struct ReadAppLink {
  ojson object;
  LinkKind kind = LinkKind::view;
};
// Throws PayloadException: unknownKind for a text that is no link of ours, else whatever
// decodeSharePayload finds.
ReadAppLink readLink(const QString& text);

// --- opening ---

// "queued", "not ours", "error <problem>", "not supported <kind>", or the opener's answer.
// Answers at once; the future is only the form callers wait on.
QFuture<QString> openAppLink(const QString& link);
QString openAppLinkNow(const QString& link);

// Links that came before there was a navigator, oldest first.
const std::deque<QString>& pendingLinks();
// Opens every waiting link in arrival order (or waits for another frame while there is no
// navigator yet).
void drainPendingLinks();

// The failure dialog of a problem (not awaited).
void showPayloadError(PayloadProblem problem);
// The failure dialog with another message (a kind this build cannot open).
void showLinkMessage(const QString& message);
// The message of the failure dialog for a problem.
QString payloadErrorMessage(PayloadProblem problem);

// What the open-a-link dialog starts with: the clipboard's text when it looks like one of
// our links, else nothing.
QString linkDialogPrefill(const QString& clipboardText);

// Tests: forget the waiting links and the openers.
void resetLinkRouterForTesting();

// The router as the screens see it: the dialogs it asks for, and the open-a-link dialog's
// actions.
class LinkRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString webHost READ webHostName CONSTANT)
 public:
  QString webHostName() const { return webHost(); }
  static LinkRouter& instance();
  static LinkRouter* create(QQmlEngine*, QJSEngine*);

  // Opens the open-a-link dialog over the current page, prefilled from the clipboard.
  Q_INVOKABLE void openLinkDialog();
  // The dialog's Open: routes the trimmed text; "not ours" shows the snack message.
  Q_INVOKABLE QString openFromDialog(const QString& text);
  Q_INVOKABLE QString prefillFromClipboard() const;

  // The last dialog asked for (tests).
  QString lastDialogMessage() const { return lastMessage_; }
  void clearLastDialogMessage() { lastMessage_.clear(); }

 signals:
  void errorDialogRequested(const QString& title, const QString& message, const QString& closeLabel);
  void openLinkDialogRequested(const QString& prefill);

 private:
  friend void showLinkMessage(const QString&);
  LinkRouter() = default;
  QString lastMessage_;
};

}  // namespace veltrisa
