#include "app/study/study_progress.h"

#include <QHash>
#include <algorithm>

namespace veltrisa {

QString reviewSummaryText(const AppLocalizations& l, int items, int newMuscles) {
  return l.reviewTodayCardsSummary(items, newMuscles, kDailyNewBones, kDailyNewLandmarks);
}

QString speciesReviewSummaryText(const AppLocalizations& l, int items) {
  return l.reviewCardsUpToNew(items, kDailyNewSpeciesItems);
}

std::vector<MissedItem> mostMissedItems(const ReviewStore& store, const content::BodyCatalog& body, int limit) {
  QHash<QString, std::int64_t> misses;
  for (const auto& [key, card] : store.data().cards)
    if (card.misses > 0) misses.insert(key, card.misses);
  std::vector<MissedItem> out;
  if (misses.isEmpty()) return out;
  for (StudyItem& item : reviewCandidateItems(body))
    if (const auto it = misses.constFind(item.key()); it != misses.constEnd()) out.push_back({std::move(item), *it});
  std::stable_sort(out.begin(), out.end(), [](const MissedItem& a, const MissedItem& b) { return a.misses > b.misses; });
  if (out.size() > std::size_t(std::max(limit, 0))) out.erase(out.begin() + std::max(limit, 0), out.end());
  return out;
}

double progressFraction(int done, int total) {
  if (total <= 0) return 0;
  return std::clamp(double(done) / double(total), 0.0, 1.0);
}

}  // namespace veltrisa
