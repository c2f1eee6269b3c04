#include "app/study/quiz_items.h"

#include <QSet>
#include <algorithm>

namespace veltrisa {

QuizRandom freshQuizRandom() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  return QuizRandom(seq);
}

QuizKind quizKindOf(const StudyItem& item) {
  switch (item.kind()) {
    case StudyKind::bone: return QuizKind::bones;
    case StudyKind::landmark: return QuizKind::landmarks;
    default: return QuizKind::muscles;
  }
}

std::vector<StudyItem> quizCandidates(QuizKind kind, std::optional<Limb> limb) {
  std::vector<StudyItem> out;
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (!body) return out;
  switch (kind) {
    case QuizKind::muscles:
      for (const auto& m : body->muscles())
        if (!m->parts.empty() && (!limb || m->limb == *limb)) out.push_back(StudyItem::muscle(*m));
      break;
    case QuizKind::bones:
      for (const content::Bone* b : body->bonesOnModel())
        if (!limb || content::boneLimb(*b) == *limb) out.push_back(StudyItem::bone(*b));
      break;
    case QuizKind::landmarks:
      for (StudyItem& l : landmarkStudyItems(*body))
        if (!limb || l.limb() == *limb) out.push_back(std::move(l));
      break;
  }
  return out;
}

std::vector<StudyItem> quizItemsFor(QuizKind kind, std::optional<Limb> limb, int count, QuizRandom& random) {
  std::vector<StudyItem> out = quizCandidates(kind, limb);
  std::shuffle(out.begin(), out.end(), random);
  if (out.size() > std::size_t(std::max(count, 0))) out.erase(out.begin() + std::max(count, 0), out.end());
  return out;
}

std::vector<StudyItem> humanQuizOrder(const std::vector<StudyItem>& items) {
  std::vector<Limb> limbs;
  std::vector<std::pair<Limb, const StudyItem*>> human;
  for (const StudyItem& i : items) {
    if (i.kind() == StudyKind::animal) continue;
    const Limb l = i.limb();
    if (std::find(limbs.begin(), limbs.end(), l) == limbs.end()) limbs.push_back(l);
    human.emplace_back(l, &i);
  }
  std::vector<StudyItem> out;
  out.reserve(human.size());
  for (Limb l : limbs)
    for (const auto& [il, i] : human)
      if (il == l) out.push_back(*i);
  return out;
}

std::vector<StudyItem> buildChoices(QuizRandom& random, const std::vector<StudyItem>& far,
                                    const std::vector<StudyItem>& near, const StudyItem& right) {
  std::vector<StudyItem> nearOthers;
  for (const StudyItem& i : near)
    if (i != right) nearOthers.push_back(i);
  std::shuffle(nearOthers.begin(), nearOthers.end(), random);
  QSet<QString> taken;
  taken.insert(right.key());
  for (const StudyItem& i : nearOthers) taken.insert(i.key());
  std::vector<StudyItem> farOthers;
  for (const StudyItem& i : far)
    if (!taken.contains(i.key())) farOthers.push_back(i);
  std::shuffle(farOthers.begin(), farOthers.end(), random);

  std::vector<StudyItem> options{right};
  const std::size_t nearTaken = std::min<std::size_t>(nearOthers.size(), 3);
  options.insert(options.end(), nearOthers.begin(), nearOthers.begin() + long(nearTaken));
  const std::size_t farTaken = std::min(farOthers.size(), 3 - nearTaken);
  options.insert(options.end(), farOthers.begin(), farOthers.begin() + long(farTaken));
  std::shuffle(options.begin(), options.end(), random);
  if (options.size() > 4) options.erase(options.begin() + 4, options.end());
  return options;
}

std::vector<StudyItem> humanChoices(QuizRandom& random, const StudyItem& item) {
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (!body) return {item};
  std::vector<StudyItem> far, near;
  switch (item.kind()) {
    case StudyKind::muscle: {
      near = muscleItems(body->musclesOfRegion(item.muscleRecord()->region));
      for (const auto& m : body->muscles()) far.push_back(StudyItem::muscle(*m));
      break;
    }
    case StudyKind::bone:
      near = boneItems(body->bonesOnModelIn(content::boneLimb(*item.boneRecord())));
      far = boneItems(body->bonesOnModel());
      break;
    case StudyKind::landmark:
      far = landmarkStudyItems(*body);
      for (const StudyItem& l : far)
        if (l.landmarkRecord()->bone == item.landmarkRecord()->bone) near.push_back(l);
      break;
    case StudyKind::animal: return {item};
  }
  return buildChoices(random, far, near, item);
}

}  // namespace veltrisa
