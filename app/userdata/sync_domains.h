#pragma once
// The review and notes documents as the cloud sync and the mirror see them.
#include "app/userdata/account_sync.h"
#include "app/userdata/icloud_kv_sync.h"

namespace veltrisa {

SyncDomain reviewSyncDomain();
SyncDomain notesSyncDomain();
ICloudKvDomain reviewMirrorDomain();
ICloudKvDomain notesMirrorDomain();

}  // namespace veltrisa
