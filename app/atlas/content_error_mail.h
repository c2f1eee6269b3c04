#pragma once
// The "Report an error" footer of every reference page: a prepared mail to the support
// address naming the entry in English, its id and the language the user reads the app in.
// Nothing is sent or stored by the app; the mail program takes over.
#include <QString>
#include <QUrl>
#include <functional>

namespace veltrisa {

// Percent-encoding of one URI component: UTF-8; letters, digits and - _ . ! ~ * ' ( ) stay,
// every other byte (space and line feed included) becomes %XX in upper-case hex.
QString encodeUriComponent(const QString& text);

struct ContentErrorReport {
  QString subjectName;  // "Content error: " + this
  QString bodyHead;     // "Bone: Femur"; empty for a report whose first line is the id alone
  QString entryId;
  QString localeName;   // the current catalog's ("en", "de")
  bool secondQuestion = true;

  QString subject() const;
  QString body() const;
  // "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body.
  QString mailLinkText() const;
  QUrl mailLink() const;
};

// The support address of this build.
QString supportEmail();

// Hands the report's link to the desktop's URL opener; its answer is ignored.
void sendContentErrorReport(const ContentErrorReport& report);
// Where links go (tests capture them); empty restores the desktop's opener.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

}  // namespace veltrisa
