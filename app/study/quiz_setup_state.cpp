#include "app/study/quiz_setup_state.h"

#include <algorithm>

#include "app/study/human_quiz_state.h"

namespace veltrisa {

QuizSetupState::QuizSetupState(QObject* parent) : QObject(parent) {}

void QuizSetupState::update() {
  preview_.reset();
  emit changed();
}

void QuizSetupState::setFixedItems(std::vector<StudyItem> items) {
  fixed_ = std::move(items);
  kindFilter_.reset();
  update();
}

void QuizSetupState::setFixedItemKeys(const QStringList& keys) {
  if (keys.isEmpty() && !fixed_) return;
  setFixedItems(studyItemsForKeys(keys));
}

void QuizSetupState::setKindValue(int v) {
  if (v < 0 || v > int(QuizKind::landmarks) || QuizKind(v) == kind_) return;
  kind_ = QuizKind(v);
  update();
}

void QuizSetupState::setLimbValue(int v) {
  const std::optional<Limb> l = v < 0 || v > int(Limb::headNeck) ? std::nullopt : std::optional<Limb>(Limb(v));
  if (l == limb_) return;
  limb_ = l;
  update();
}

void QuizSetupState::setCount(int v) {
  if (v <= 0 || v == count_) return;
  count_ = v;
  update();
}

void QuizSetupState::setModeValue(int v) {
  if (v < 0 || v > int(QuizMode::type) || QuizMode(v) == mode_) return;
  mode_ = QuizMode(v);
  emit changed();
}

void QuizSetupState::setKindFilterValue(int v) {
  const std::optional<QuizKind> k =
      v < 0 || v > int(QuizKind::landmarks) ? std::nullopt : std::optional<QuizKind>(QuizKind(v));
  if (k == kindFilter_) return;
  kindFilter_ = k;
  update();
}

std::vector<std::optional<QuizKind>> QuizSetupState::kindsPresent() const {
  std::vector<std::optional<QuizKind>> out;
  if (!fixed_) return out;
  out.push_back(std::nullopt);
  for (QuizKind k : {QuizKind::muscles, QuizKind::bones, QuizKind::landmarks})
    if (std::any_of(fixed_->begin(), fixed_->end(), [k](const StudyItem& i) { return quizKindOf(i) == k; }))
      out.push_back(k);
  return out;
}

std::vector<StudyItem> QuizSetupState::candidateItems(QuizRandom& random) const {
  if (!fixed_) return quizItemsFor(kind_, limb_, count_, random);
  std::vector<StudyItem> out;
  for (const StudyItem& i : *fixed_)
    if (!kindFilter_ || quizKindOf(i) == *kindFilter_) out.push_back(i);
  std::shuffle(out.begin(), out.end(), random);
  if (out.size() > std::size_t(count_)) out.erase(out.begin() + count_, out.end());
  return out;
}

const std::vector<StudyItem>& QuizSetupState::preview() const {
  if (!preview_) {
    QuizRandom seeded(1);
    preview_ = candidateItems(seeded);
  }
  return *preview_;
}

std::vector<QuizMode> QuizSetupState::availableModes() const {
  bool landmarksOnly = false;
  if (!fixed_) {
    landmarksOnly = kind_ == QuizKind::landmarks;
  } else {
    const auto& p = preview();
    landmarksOnly = !p.empty() && std::all_of(p.begin(), p.end(), [](const StudyItem& i) {
      return i.kind() == StudyKind::landmark;
    });
  }
  if (landmarksOnly) return {QuizMode::name, QuizMode::type};
  return {QuizMode::name, QuizMode::find, QuizMode::type};
}

QuizMode QuizSetupState::effectiveMode() const {
  const auto modes = availableModes();
  return std::find(modes.begin(), modes.end(), mode_) != modes.end() ? mode_ : QuizMode::type;
}

QVariantList QuizSetupState::kindsPresentValues() const {
  QVariantList out;
  for (const auto& k : kindsPresent()) out << (k ? int(*k) : -1);
  return out;
}

QVariantList QuizSetupState::availableModeValues() const {
  QVariantList out;
  for (QuizMode m : availableModes()) out << int(m);
  return out;
}

QStringList QuizSetupState::newSelection() const {
  QuizRandom r = freshQuizRandom();
  return keysOf(candidateItems(r));
}

bool QuizSetupState::canAssign() const {
  return bool(StudyHooks::instance().openAssignmentComposer) && !preview().empty();
}

void QuizSetupState::assign(const QString& title) const {
  const auto& open = StudyHooks::instance().openAssignmentComposer;
  if (!open) return;
  QuizRandom r = freshQuizRandom();
  static const char* names[] = {"name", "find", "type"};
  open(QString::fromLatin1(names[int(effectiveMode())]), title, candidateItems(r));
}

}  // namespace veltrisa
