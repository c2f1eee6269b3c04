#pragma once
// Choosing what a human quiz asks: the candidates of a kind and region drawn at random, the
// order of asking (one region after another) and the name-mode options of a question.
#include <optional>
#include <random>
#include <vector>

#include "app/study/study_item.h"

namespace veltrisa {

using QuizRandom = std::mt19937;
// A generator seeded from the system's entropy source.
QuizRandom freshQuizRandom();

QuizKind quizKindOf(const StudyItem& item);
// Every candidate of the kind (in the region, when given), in catalog order.
std::vector<StudyItem> quizCandidates(QuizKind kind, std::optional<Limb> limb);
// At most `count` of the candidates, drawn at random.
std::vector<StudyItem> quizItemsFor(QuizKind kind, std::optional<Limb> limb, int count, QuizRandom& random);
// The human items of a list grouped by region: the regions in the order they first occur,
// each region's items in list order. Animal items are left out.
std::vector<StudyItem> humanQuizOrder(const std::vector<StudyItem>& items);
// Up to four options holding the right item: up to three near ones, the rest from far.
std::vector<StudyItem> buildChoices(QuizRandom& random, const std::vector<StudyItem>& far,
                                    const std::vector<StudyItem>& near, const StudyItem& right);
// The options of a human question (muscles of its region, bones of its limb, landmarks of
// its bone preferred).
std::vector<StudyItem> humanChoices(QuizRandom& random, const StudyItem& item);

}  // namespace veltrisa
