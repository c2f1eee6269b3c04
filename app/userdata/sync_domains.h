#pragma once
// The synced documents as the cloud sync and the mirror see them.
#include "app/userdata/account_sync.h"
#include "app/userdata/icloud_kv_sync.h"

namespace veltrisa {

SyncDomain reviewSyncDomain();
SyncDomain notesSyncDomain();
ICloudKvDomain reviewMirrorDomain();
ICloudKvDomain notesMirrorDomain();
// The synced settings document over the app's stores (made once, after the loaders), and
// the saved views.
SyncDomain settingsSyncDomain();
SyncDomain viewsSyncDomain();

}  // namespace veltrisa
