#include "app/courses/animal_content_gate.h"

#include "app/content/animal_content.h"
#include "app/content/course_catalog.h"
#include "app/shell/async.h"
#include "platform/log/log.h"

namespace veltrisa {

AnimalContentGateState::AnimalContentGateState(QObject* parent) : QObject(parent) {}

void AnimalContentGateState::setCourseId(const QString& id) {
  if (id == courseId_) return;
  courseId_ = id;
  failed_ = false;
  if (needsContent()) load(false);
  emit changed();
}

bool AnimalContentGateState::needsContent() const {
  const content::Course* c = content::CourseCatalog::current().byId(courseId_);
  return c && !c->species.isEmpty() && !content::AnimalContent::loaded();
}

bool AnimalContentGateState::open() const { return !needsContent(); }

void AnimalContentGateState::load(bool again) {
  if (loading_) return;
  loading_ = true;
  // The shared load keeps its result, a failure included; trying again starts a new one.
  QFuture<void> f = again ? content::loadAnimalContent() : content::animalContent();
  async::whenFinished(f, this, [this](std::optional<QString> error) {
    loading_ = false;
    failed_ = error.has_value() && !content::AnimalContent::loaded();
    if (failed_) log::line(QStringLiteral("Courses"), QStringLiteral("animal content did not load (") + *error + QLatin1Char(')'));
    emit changed();
  });
}

void AnimalContentGateState::retry() {
  if (!failed_ || !needsContent()) return;
  failed_ = false;
  emit changed();
  load(true);
}

}  // namespace veltrisa
