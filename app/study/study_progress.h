#pragma once
// What the learn and progress tabs count and say about the learner's review cards: the
// review summaries, the known-of-total lines and the most missed items.
#include <QString>
#include <vector>

#include "app/content/body_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/study/study_item.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

// New bones and new landmarks the daily review may bring each day.
inline constexpr int kDailyNewBones = 3;
inline constexpr int kDailyNewLandmarks = 3;
// New structures of one species the species review may bring each day.
inline constexpr int kDailyNewSpeciesItems = 3;
// How many most-missed items the progress tab lists.
inline constexpr int kMostMissedShown = 3;

// The line of a daily review of `items` cards with the day's budget of new muscles.
QString reviewSummaryText(const AppLocalizations& l, int items, int newMuscles);
// The line of a species review of `items` cards.
QString speciesReviewSummaryText(const AppLocalizations& l, int items);

struct MissedItem {
  StudyItem item;
  std::int64_t misses = 0;
};
// The review candidates (muscles, bones on the model, landmarks) missed at least once, most
// misses first; equal counts keep the candidates' order. At most `limit` of them.
std::vector<MissedItem> mostMissedItems(const ReviewStore& store, const content::BodyCatalog& body,
                                        int limit = kMostMissedShown);

// The fraction a progress bar fills: done / total within 0..1, 0 for a total of 0.
double progressFraction(int done, int total);

}  // namespace veltrisa
