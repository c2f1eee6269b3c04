#include "app/assignments/library_page_state.h"

#include "app/atlas/entry_routes.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_launchers.h"
#include "app/study/quiz_items.h"

namespace veltrisa {

LibraryPageState::LibraryPageState(QObject* parent) : QObject(parent) {
  // The counts follow the catalogs as they arrive.
  async::whenFinished(content::loadCourseCatalog(), this, [this](std::optional<QString>) { emit changed(); });
  async::whenFinished(content::loadDetailCatalog(), this, [this](std::optional<QString>) { emit changed(); });
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &LibraryPageState::changed);
}

int LibraryPageState::courseCount() const {
  const content::CourseCatalog* c = content::CourseCatalog::instance();
  return c ? int(c->courses().size()) : 0;
}

bool LibraryPageState::closeUpsShown() const { return content::DetailCatalog::instance() != nullptr; }

void LibraryPageState::openCourses() { pushNamedRoute(QStringLiteral("course-list")); }
void LibraryPageState::openCloseUps() { pushNamedRoute(QStringLiteral("closeups")); }
void LibraryPageState::openAnimals() { ScreenLaunchers::openAnimalAtlasBusy(this); }
void LibraryPageState::openCustomQuiz() { pushNamedRoute(QStringLiteral("quiz-setup")); }

void LibraryPageState::openTypingDrill() {
  QuizRandom random = freshQuizRandom();
  const std::vector<StudyItem> items = quizItemsFor(QuizKind::muscles, std::nullopt, 10, random);
  if (items.empty()) return;
  QStringList keys;
  for (const StudyItem& item : items) keys << item.key();
  pushNamedRoute(QStringLiteral("human-quiz"), {{QStringLiteral("title"), LanguageSettings::instance().catalog()->quizModeTypeIt()},
                                                {QStringLiteral("itemKeys"), keys},
                                                {QStringLiteral("mode"), QStringLiteral("type")}});
}

}  // namespace veltrisa
