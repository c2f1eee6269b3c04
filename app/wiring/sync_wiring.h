#pragma once
// The synced documents that span rooms: the settings document over the app's stores (made
// once, after the loaders) and the saved views.
#include "app/userdata/account_sync.h"
#include "app/userdata/settings_sync_doc.h"

namespace veltrisa {

SyncDomain settingsSyncDomain();
SyncDomain viewsSyncDomain();
// The app-wide view memory's document, looked up at each call (start-up replaces it).
SyncDocument viewsSyncDocument();

}  // namespace veltrisa
