#pragma once
// The quiz start card: the mode choice over the offered modes and the hint for the shown
// mode and the kind of thing asked ("muscle", "bone", anything else a structure).
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/shell/app_localizations.h"
#include "app/shell/enums.h"

namespace veltrisa {

// The mode the card shows: `mode` when offered, else the first offered one.
QuizMode shownQuizMode(QuizMode mode, const std::vector<QuizMode>& modes);
QString quizModeLabel(const AppLocalizations& l, QuizMode mode);
QString quizStartHint(const AppLocalizations& l, QuizMode shown, const QString& kind);

class QuizStartCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(QVariantList modes READ modes WRITE setModes NOTIFY changed)
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(int shownMode READ shownMode NOTIFY changed)
  Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
 public:
  explicit QuizStartCardState(QObject* parent = nullptr);
  int mode() const { return int(mode_); }
  void setMode(int v);
  QVariantList modes() const;
  void setModes(const QVariantList& v);
  QString kind() const { return kind_; }
  void setKind(const QString& v);
  int shownMode() const { return int(shownQuizMode(mode_, modes_)); }
  QStringList labels() const;
  QString hint() const;

 signals:
  void changed();

 private:
  QuizMode mode_ = QuizMode::name;
  std::vector<QuizMode> modes_{QuizMode::name, QuizMode::find, QuizMode::type};
  QString kind_ = QStringLiteral("muscle");
};

}  // namespace veltrisa
