// The synced settings document over the stores of several rooms, and the saved views, as
// the cloud sync sees them.
#include "app/wiring/sync_wiring.h"

#include "app/atlas/view_memory.h"
#include "app/courses/course_store.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/settings_sync_doc.h"
#include "app/viewer/viewer_settings.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

SyncDocument viewsSyncDocument() {
  return {QStringLiteral("views"), [] { return ViewMemory::instance().exportDoc(); },
          [](const ojson& received) { return ViewMemory::instance().importDoc(received); }};
}

namespace {

SettingsSyncDoc& settingsDoc() {
  static SettingsSyncDoc* doc = [] {
    auto& profile = OnboardingProfile::instance();
    SyncedSettingsAccess a;
    a.intent = [&profile] { return profile.intent(); };
    a.setIntent = [&profile](std::optional<AppIntent> v) { profile.update([v](OnboardingProfile& p) { p.setIntent(v); }); };
    a.role = [&profile] { return profile.role(); };
    a.setRole = [&profile](std::optional<LearnerRole> v) { profile.update([v](OnboardingProfile& p) { p.setRole(v); }); };
    a.focus = [&profile] { return profile.focus(); };
    a.setFocus = [&profile](std::optional<LearnFocus> v) { profile.update([v](OnboardingProfile& p) { p.setFocus(v); }); };
    a.goal = [&profile] { return profile.goal(); };
    a.setGoal = [&profile](DailyGoal v) { profile.update([v](OnboardingProfile& p) { p.setGoal(v); }); };
    a.bodyChosen = [] {
      const prefs::StoreRef s = prefs::current();
      return s && s->contains(QStringLiteral("body.v1"));
    };
    a.female = [] { return BodySexStore::instance().female(); };
    a.setFemale = [](bool v) { BodySexStore::instance().setFemale(v); };
    a.classicRotate = [] { return ClassicRotateSetting::instance().enabled(); };
    a.setClassicRotate = [](bool v) { ClassicRotateSetting::instance().set(v); };
    a.course = [] { return CourseStore::instance().course(); };
    a.setCourse = [](std::optional<QString> v) { CourseStore::instance().setCourse(v); };
    SettingsSources sources;
    sources.fields = syncedSettingFields(a);
    sources.openedItems = [] {
      const QStringList& opened = CourseStore::instance().opened();
      return std::vector<QString>(opened.begin(), opened.end());
    };
    sources.markOpened = [](const QString& key) { CourseStore::instance().markOpened(key); };
    sources.listeners = {
        [&profile](std::function<void()> cb) { QObject::connect(&profile, &OnboardingProfile::changed, cb); },
        [](std::function<void()> cb) { QObject::connect(&BodySexStore::instance(), &BodySexStore::changed, cb); },
        [](std::function<void()> cb) {
          QObject::connect(&ClassicRotateSetting::instance(), &ClassicRotateSetting::changed, cb);
        },
        [](std::function<void()> cb) { QObject::connect(&CourseStore::instance(), &CourseStore::changed, cb); },
    };
    return createSettingsSyncDoc(prefs::current(), std::move(sources));
  }();
  return *doc;
}

SyncDomain fromDocument(SyncDocument d, SyncDomain::Subscribe subscribe) {
  SyncDomain out;
  out.name = d.domain;
  out.subscribe = std::move(subscribe);
  out.exportDoc = d.exportDoc;
  out.importDoc = d.importDoc;
  return out;
}

}  // namespace

SyncDomain settingsSyncDomain() {
  SettingsSyncDoc& doc = settingsDoc();
  return fromDocument(settingsSyncDocument(doc), SyncDomain::changedOf(&doc));
}

SyncDomain viewsSyncDomain() {
  SyncDomain d = fromDocument(viewsSyncDocument(), [](QObject* context, std::function<void()> cb) {
    return QObject::connect(&ViewMemory::instance(), &ViewMemory::changed, context, std::move(cb));
  });
  d.debounce = std::chrono::milliseconds(20000);
  return d;
}

}  // namespace veltrisa
