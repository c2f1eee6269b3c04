#pragma once
// Handing a link to another person on this desktop: the clipboard with the "Link copied"
// notice, and sharing through the user's mail program (a mailto: address opened by the
// desktop's URL opener), which falls back to the clipboard when nothing takes it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// Copies the text and shows "Link copied" for 4 s.
void copyTextWithNotice(const QString& text);
// The mail the share action opens: the subject and the text as its body.
QUrl shareMailUrl(const QString& text, const QString& subject);
// Opens the mail program with the text; an empty text, or no program taking the address,
// copies the text instead (with the notice). True when the mail program was asked.
bool shareOrCopy(const QString& text, const QString& subject = {});

// Where URLs are opened (the desktop's opener; tests put their own).
using UrlOpener = std::function<bool(const QUrl&)>;
void setShareUrlOpener(UrlOpener opener);

class ShareActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  static ShareActions* create(QQmlEngine*, QJSEngine*);
  Q_INVOKABLE void copyWithNotice(const QString& text) const { copyTextWithNotice(text); }
  Q_INVOKABLE bool share(const QString& text, const QString& subject = {}) const { return shareOrCopy(text, subject); }

 private:
  ShareActions() = default;
};

}  // namespace veltrisa
