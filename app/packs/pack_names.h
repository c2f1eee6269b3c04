#pragma once
// How packs and byte counts are written for people.
#include <QString>
#include <functional>
#include <vector>

#include "app/packs/pack_manifest.h"

namespace veltrisa {

// Decimal units: "123 MB" from 10 MB up, "1.5 MB" from 1 MB, else "1 KB" to "999 KB".
QString formatByteSize(qint64 bytes);

// The translated name of a content item, by its key and English name. The packs room cannot
// see the content translation; start-up hands it in. Without it the English name stands.
using ContentNameSource = std::function<QString(const QString& key, const QString& english)>;
void setPackContentNames(ContentNameSource source);

// The pack's name by its kind, in the current language.
QString packDisplayName(const PackEntry& pack);

// The names of a list of packs for the download banner: "Animals" for a group of animal
// packs, else the first name and " +" the number of the others.
QString packBatchNames(const std::vector<const PackEntry*>& packs);

}  // namespace veltrisa
