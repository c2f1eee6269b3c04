#pragma once
// How packs and byte counts are written for people.
#include <QString>
#include <vector>

#include "app/packs/pack_manifest.h"

namespace veltrisa {

// Decimal units: "123 MB" from 10 MB up, "1.5 MB" from 1 MB, else "1 KB" to "999 KB".
QString formatByteSize(qint64 bytes);

// The pack's name by its kind, in the current language.
QString packDisplayName(const PackEntry& pack);

// The names of a list of packs for the download banner: "Animals" for a group of animal
// packs, else the first name and " +" the number of the others.
QString packBatchNames(const std::vector<const PackEntry*>& packs);

}  // namespace veltrisa
