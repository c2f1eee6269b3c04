#pragma once
// What every reference page (muscle, bone, structure, landmark, condition) shares: the entry
// it shows (by id, as its route's argument), its translated name, the learner's bookmark,
// the related conditions, the review note and the content-error report. Each page's own
// state fills the rest; QML only shows it.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/atlas/content_error_mail.h"
#include "app/shell/app_localizations.h"

namespace veltrisa {

namespace content {
struct Condition;
}

// The translation of an English content text (the text itself in English).
QString termName(const QString& english);
// A pill of a page: its label, colours, and what it opens ({route, itemId}).
QVariantMap pillOf(const QString& label, const QString& route, const QString& itemId, const QString& background,
                   const QString& text);
// The related conditions of a muscle, else a bone, else a structure: pills that open each
// condition page; empty while the condition catalog is absent.
QVariantList relatedConditionPills(const QString& muscleId, const QString& boneId, const QString& structureId);
// The catalog's locale name ("en", "de").
QString currentLocaleName();

class ReferencePageState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString overline READ overline NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString latin READ latin NOTIFY changed)
  // The text handed to speech: the name as shown.
  Q_PROPERTY(QString spokenName READ title NOTIFY changed)
  Q_PROPERTY(bool canBookmark READ canBookmark CONSTANT)
  Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY bookmarkChanged)
  Q_PROPERTY(QString noteKey READ noteKey NOTIFY changed)
  Q_PROPERTY(QVariantList relatedConditions READ relatedConditions NOTIFY changed)
  Q_PROPERTY(QString reviewNote READ reviewNote NOTIFY changed)
 public:
  explicit ReferencePageState(QObject* parent = nullptr);

  QString itemId() const { return itemId_; }
  void setItemId(const QString& id);
  bool found() const { return found_; }
  QString overline() const { return overline_; }
  QString title() const { return title_; }
  QString latin() const { return latin_; }
  virtual bool canBookmark() const { return true; }
  bool bookmarked() const;
  // Notes and bookmarks are kept under the entry's bare id.
  QString noteKey() const { return found_ && canBookmark() ? itemId_ : QString(); }
  QVariantList relatedConditions() const { return related_; }
  QString reviewNote() const { return reviewNote_; }

  Q_INVOKABLE void toggleBookmark();
  // Opens the mail program with the report of this entry (in English, with the locale now).
  Q_INVOKABLE void reportError() const;
  // The report of this entry; none before the entry is found.
  virtual ContentErrorReport report() const = 0;

 signals:
  void changed();
  void bookmarkChanged();

 protected:
  // Reads the entry of itemId() into the fields; false when there is none.
  virtual bool rebuild() = 0;
  void refresh();
  static QString reviewed(bool pending);

  QString itemId_;
  bool found_ = false;
  QString overline_, title_, latin_, reviewNote_;
  QVariantList related_;
};

}  // namespace veltrisa
