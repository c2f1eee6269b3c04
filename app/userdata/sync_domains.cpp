#include "app/userdata/sync_domains.h"

#include "app/userdata/notes_store.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

SyncDomain reviewSyncDomain() {
  SyncDomain d;
  d.name = QStringLiteral("review");
  d.subscribe = SyncDomain::changedOf(&ReviewStore::instance());
  d.exportDoc = [] { return ReviewStore::instance().exportDoc(); };
  d.importDoc = [](const ojson& remote) { return ReviewStore::instance().importDoc(remote, false); };
  d.merge = [](const ojson& remote) { return ReviewStore::instance().importDoc(remote, true); };
  return d;
}

SyncDomain notesSyncDomain() {
  SyncDomain d;
  d.name = QStringLiteral("notes");
  d.subscribe = SyncDomain::changedOf(&NotesStore::instance());
  d.exportDoc = [] { return NotesStore::instance().exportDoc(); };
  d.importDoc = [](const ojson& remote) { return NotesStore::instance().importDoc(remote); };
  return d;
}

ICloudKvDomain reviewMirrorDomain() {
  return {QStringLiteral("review"), SyncDomain::changedOf(&ReviewStore::instance()),
          [] { return ReviewStore::instance().exportDoc(); },
          [](const ojson& remote) { ReviewStore::instance().importDoc(remote, true); }};
}

ICloudKvDomain notesMirrorDomain() {
  return {QStringLiteral("notes"), SyncDomain::changedOf(&NotesStore::instance()),
          [] { return NotesStore::instance().exportDoc(); },
          [](const ojson& remote) { NotesStore::instance().importDoc(remote); }};
}

}  // namespace veltrisa
