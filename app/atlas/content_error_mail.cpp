#include "app/atlas/content_error_mail.h"

#include <QDesktopServices>

namespace veltrisa {

QString encodeUriComponent(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '_' || b == '.' || b == '!' || b == '~' || b == '*' || b == '\'' || b == '(' || b == ')';
    if (keep) {
      out += QLatin1Char(char(b));
    } else {
      out += QLatin1Char('%');
      out += QLatin1Char(hex[b >> 4]);
      out += QLatin1Char(hex[b & 0xF]);
    }
  }
  return out;
}

QString ContentErrorReport::subject() const { return QStringLiteral("Content error: ") + subjectName; }

QString ContentErrorReport::body() const {
  // "Bone: Femur (femur, de)", or "dog_femur (de)" for a report without a head.
  QString b = bodyHead.isEmpty() ? entryId + QStringLiteral(" (") + localeName
                                 : bodyHead + QStringLiteral(" (") + entryId + QStringLiteral(", ") + localeName;
  b += QStringLiteral(")\nWhat looks wrong:\n\n");
  if (secondQuestion) b += QStringLiteral("What it should say (and a source if you have one):\n");
  return b;
}

QString ContentErrorReport::mailLinkText() const {
  return QStringLiteral("mailto:") + supportEmail() + QStringLiteral("?subject=") + encodeUriComponent(subject()) +
         QStringLiteral("&body=") + encodeUriComponent(body());
}

QUrl ContentErrorReport::mailLink() const { return QUrl(mailLinkText(), QUrl::StrictMode); }

QString supportEmail() { return QStringLiteral(VELTRISA_SUPPORT_EMAIL); }

namespace {
std::function<bool(const QUrl&)>& openerSlot() {
  static std::function<bool(const QUrl&)> o;
  return o;
}
}  // namespace

void setUrlOpener(std::function<bool(const QUrl&)> opener) { openerSlot() = std::move(opener); }

void sendContentErrorReport(const ContentErrorReport& report) {
  const QUrl link = report.mailLink();
  if (!link.isValid()) return;
  if (openerSlot()) openerSlot()(link);
  else QDesktopServices::openUrl(link);
}

}  // namespace veltrisa
