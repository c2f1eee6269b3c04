#include "app/study/review_today_state.h"

#include "app/study/study_item.h"

namespace veltrisa {

int reviewMinutesFor(int items) { return items <= 0 ? 0 : (items * 25 + 59) / 60; }

ReviewTodayState::ReviewTodayState(QObject* parent) : QObject(parent) {
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &ReviewTodayState::refresh);
  refresh();
}

void ReviewTodayState::refresh() {
  QStringList keys;
  if (const content::BodyCatalog* body = content::BodyCatalog::instance())
    keys = keysOf(reviewSessionItems(ReviewStore::instance(), *body));
  if (keys == keys_) return;
  keys_ = keys;
  emit changed();
}

}  // namespace veltrisa
