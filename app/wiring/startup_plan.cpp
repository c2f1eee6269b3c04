// The start-up plan of the shipped app. Each subsystem adds its step or loader here, one
// line each, in the fixed order of start-up.
#include <QCoreApplication>
#include <QUrl>
#include <utility>

#include "app/userdata/body_sex_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/onboarding/daily_reminder.h"
#include "app/onboarding/onboarding_route.h"
#include "app/onboarding/pack_choice.h"
#include "app/atlas/view_memory.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/course_catalog.h"
#include "app/assignments/assignment_store.h"
#include "app/courses/classkit_bridge.h"
#include "app/courses/course_store.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/packs/pack_store.h"
#include "app/packs/wanted_packs_watcher.h"
#include "app/shell/content_i18n.h"
#include "app/shell/change_counter.h"
#include "app/shell/language_settings.h"
#include "app/shell/link_router.h"
#include "app/wiring/app_wiring.h"
#include "app/shell/startup.h"
#include "app/shell/theme.h"
#include "app/wiring/scene_catalog_setup.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/review_store.h"
#include "app/viewer/viewer_settings.h"
#include "app/userdata/account_state.h"
#include "app/userdata/account_sync.h"
#include "app/userdata/icloud_kv_sync.h"
#include "app/userdata/sync_domains.h"
#include "app/wiring/sync_wiring.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/engine/ui_binding.h"
#include "platform/links/app_links.h"

namespace veltrisa {
void installDesktopReminder();  // reminder_wiring.cpp
}  // namespace veltrisa

namespace veltrisa::startup {

namespace {
// The content translation reads its tables through the pack store (bundle or installed
// pack file) and downloads a missing animal text pack; pack names use its translations.
void installPackSources() {
  ContentSources s;
  s.readAssetBytes = [](const QString& path) { return QtFuture::makeReadyFuture(PackStore::instance().readAssetBytes(path)); };
  s.hasAsset = [](const QString& path) { return PackStore::instance().hasAsset(path); };
  s.packOfAsset = [](const QString& path) -> std::optional<QString> {
    if (const PackEntry* p = PackStore::instance().packOfAsset(path)) return p->id;
    return std::nullopt;
  };
  s.download = [](const QString& id) { return PackStore::instance().download(id); };
  ContentI18n::setSources(std::move(s));
}
}  // namespace

Plan defaultPlan() {
  Plan p;
  installAppWiring();
  installPackSources();
  p.restoreLanguage = [] { return LanguageSettings::instance().restore(); };
  p.startAccount = [] { return AccountState::instance().start(); };
  p.loaders = {
      {QStringLiteral("loadPackStore"), &loadPackStore},
      {QStringLiteral("loadBodyCatalog"), &content::loadBodyCatalog},
      {QStringLiteral("loadStructureCatalog"), &content::loadStructureCatalog},
      {QStringLiteral("loadConditionCatalog"), &content::loadConditionCatalog},
      {QStringLiteral("loadDetailCatalog"), &content::loadDetailCatalog},
      {QStringLiteral("loadReviewStore"), &loadReviewStore},
      {QStringLiteral("loadNotesStore"), &loadNotesStore},
      {QStringLiteral("loadOnboardingProfile"), &loadOnboardingProfile},
      {QStringLiteral("loadBodySex"), &loadBodySex},
      {QStringLiteral("loadSchoolMode"), &loadSchoolMode},
      {QStringLiteral("loadViewerBackground"), &loadViewerBackground},
      {QStringLiteral("loadGraphicsQualitySetting"), &loadGraphicsQualitySetting},
      {QStringLiteral("loadClassicRotateSetting"), &loadClassicRotateSetting},
      {QStringLiteral("loadCourseCatalog"), &content::loadCourseCatalog},
      {QStringLiteral("loadCourseStore"), &loadCourseStore},
      {QStringLiteral("loadAssignmentStore"), &loadAssignmentStore},
      {QStringLiteral("loadResultsStore"), &loadResultsStore},
      {QStringLiteral("loadViewMemory"), &loadViewMemory},
  };
  p.animalPreload = [] {
    const auto keys = NotesStore::instance().bookmarkedKeys();
    return content::preloadAnimalContentFor(QStringList(keys.begin(), keys.end()));
  };
  p.applyStartIntent = [] { applyStartIntent(OnboardingProfile::instance(), ReviewStore::instance().cardCount() > 0); };
  p.registerRenderIdleObserver = &registerRenderIdleObserver;
  p.registerAppEventObserver = &registerAppEventObserver;
  p.runRootApp = [] {
    installAtlasViewerEnvironment();
    // Views saved but still waiting out their quiet time are written before the app goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { ViewMemory::flush(); });
    Theme::loadBrandFont();
    installDesktopReminder();
    engine::UiBinding::ensureInitialized().attachRootWidget(QUrl(rootScreenSource()));
    showOnboardingIfNeeded();
  };
  p.watchWantedPacks = [] {
    WantedPacksWatcher& w = watchWantedPacks([] { return packsForProfile(); });
    static bool listening = false;
    if (std::exchange(listening, true)) return;
    // A new answer, course, body model or language may want packs the last set did not.
    const auto recompute = [&w] { w.recompute(); };
    QObject::connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, &w, recompute);
    QObject::connect(&CourseStore::instance(), &CourseStore::changed, &w, recompute);
    QObject::connect(&BodySexStore::instance(), &BodySexStore::changed, &w, recompute);
    QObject::connect(&LanguageSettings::instance(), &LanguageSettings::changed, &w, recompute);
  };
  p.setupLinkIntake = [] {
    // Activities the platform opens start their quiz; the tree is published once.
    installClassKitOpenedListener();
    publishClassKitCourses();
    return links::setupLinkIntake([](const QString& link) { openAppLinkNow(link); });
  };
  p.installICloudSignedInProbe = [] { ICloudKvSync::signedInProbe() = [] { return AccountState::instance().signedIn(); }; };
  p.setupICloudKvSync = [] { return setupICloudKvSync({reviewMirrorDomain(), notesMirrorDomain()}); };
  p.setupCloudSync = [] { return setupCloudSync({reviewSyncDomain(), notesSyncDomain(), settingsSyncDomain(), viewsSyncDomain()},
                          [] { ViewMemory::instance().flush(); }); };
  p.restoreDailyReminder = [] {
    restoreDailyReminder();
    return QtFuture::makeReadyFuture();
  };
  return p;
}

}  // namespace veltrisa::startup
