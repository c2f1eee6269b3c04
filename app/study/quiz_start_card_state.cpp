#include "app/study/quiz_start_card_state.h"

#include <algorithm>

#include "app/shell/language_settings.h"

namespace veltrisa {

QuizMode shownQuizMode(QuizMode mode, const std::vector<QuizMode>& modes) {
  if (modes.empty() || std::find(modes.begin(), modes.end(), mode) != modes.end()) return mode;
  return modes.front();
}

QString quizModeLabel(const AppLocalizations& l, QuizMode mode) {
  switch (mode) {
    case QuizMode::name: return l.quizModeNameIt();
    case QuizMode::find: return l.quizModeFindIt();
    case QuizMode::type: return l.quizModeTypeIt();
  }
  return {};
}

QString quizStartHint(const AppLocalizations& l, QuizMode shown, const QString& kind) {
  const bool muscle = kind == QLatin1String("muscle"), bone = kind == QLatin1String("bone");
  switch (shown) {
    case QuizMode::name:
      return muscle ? l.quizNameItMuscleHint() : bone ? l.quizNameItBoneHint() : l.quizNameItStructureHint();
    case QuizMode::find:
      return muscle ? l.quizFindItMuscleHint() : bone ? l.quizFindItBoneHint() : l.quizFindItStructureHint();
    case QuizMode::type: return l.quizTypeModeHelp();
  }
  return {};
}

QuizStartCardState::QuizStartCardState(QObject* parent) : QObject(parent) {
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &QuizStartCardState::changed);
}

void QuizStartCardState::setMode(int v) {
  const auto m = QuizMode(std::clamp(v, 0, 2));
  if (m == mode_) return;
  mode_ = m;
  emit changed();
}

QVariantList QuizStartCardState::modes() const {
  QVariantList out;
  for (QuizMode m : modes_) out << int(m);
  return out;
}

void QuizStartCardState::setModes(const QVariantList& v) {
  std::vector<QuizMode> modes;
  for (const QVariant& m : v)
    if (const int i = m.toInt(); i >= 0 && i <= 2) modes.push_back(QuizMode(i));
  if (modes.empty()) modes = {QuizMode::name};  // the card always offers a mode
  if (modes == modes_) return;
  modes_ = std::move(modes);
  emit changed();
}

void QuizStartCardState::setKind(const QString& v) {
  if (v == kind_) return;
  kind_ = v;
  emit changed();
}

QStringList QuizStartCardState::labels() const {
  const CatalogRef l = LanguageSettings::instance().catalog();
  QStringList out;
  for (QuizMode m : modes_) out << quizModeLabel(*l, m);
  return out;
}

QString QuizStartCardState::hint() const {
  return quizStartHint(*LanguageSettings::instance().catalog(), shownQuizMode(mode_, modes_), kind_);
}

}  // namespace veltrisa
