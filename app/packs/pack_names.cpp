/*
 * Builds the pack names and sizes that the download banner and panel show. packDisplayName() turns
 * one pack into a title by its kind and subject, with a fallback where the content that knows the
 * proper name is not at hand; packBatchNames() shortens several packs to one phrase.
 */
#include "app/packs/pack_names.h"

#include <cmath>

#include "app/content/animal_content.h"
#include "app/content/detail_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/enums.h"
#include "app/shell/language_settings.h"

namespace veltrisa {

namespace {
QString contentName(const QString& key, const QString& english) { return ContentI18n::instance().name(key, english); }
QString limbName(Limb limb) {
  const CatalogRef l = catalogOf();
  switch (limb) {
    case Limb::upper: return l->atlasUpperLimb();
    case Limb::lower: return l->atlasLowerLimb();
    case Limb::trunk: return l->regionTrunk();
    case Limb::headNeck: return l->atlasHeadAndNeck();
  }
  return {};
}
}  // namespace

// Units are decimal: 12,400,000 bytes give "12 MB" and 1,340,000 give "1.3 MB".
QString formatByteSize(qint64 bytes) {
  if (bytes >= 10'000'000) return QString::number(qint64(std::llround(double(bytes) / 1e6))) + QStringLiteral(" MB");
  if (bytes >= 1'000'000) return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
  // The clamp shows 0 bytes as "1 KB", and 999,600, which would round to 1000, as "999 KB".
  const qint64 kb = std::clamp<qint64>(std::llround(double(bytes) / 1e3), 1, 999);
  return QString::number(kb) + QStringLiteral(" KB");
}

QString packDisplayName(const PackEntry& pack) {
  const CatalogRef l = catalogOf();
  const QString subject = pack.subject();
  switch (pack.kind) {
    case PackKind::female:
      return l->downloadPackFemaleBody();
    case PackKind::ar: {
      // For "female_whole_body" the prefix is taken off, "whole_body" picks the name, and the
      // female label is added after it.
      const bool female = subject.startsWith(QLatin1String("female_"));
      QString key = subject;
      key.remove(QStringLiteral("female_"));
      QString name;
      if (key == QLatin1String("whole_body")) {
        name = l->atlasWholeBody();
      } else {
        // The key itself stays as the name when no limb matches.
        name = key;
        for (Limb limb : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck})
          if (limbKey(limb) == key) name = limbName(limb);
      }
      if (female) name += QStringLiteral(" · ") + l->atlasModelFemale();
      return l->downloadPackArModel(name);
    }
    case PackKind::attach:
      return subject == QLatin1String("female") ? l->downloadPackAttachmentsFemale() : l->downloadPackAttachments();
    case PackKind::detail: {
      const content::DetailCatalog* details = content::DetailCatalog::instance();
      // The catalog may be null or not know the model; the bare subject is shown then.
      const content::DetailModel* model = details ? details->modelById(subject) : nullptr;
      return model ? contentName(QStringLiteral("detail:") + subject, model->title) : subject;
    }
    case PackKind::animal: {
      const content::AnimalContent* animals = content::AnimalContent::loaded();
      const content::AnimalSpecies* species = animals ? animals->speciesById(subject) : nullptr;
      if (species) return contentName(QStringLiteral("animal:") + subject, species->name);
      // Fallback without species data: "horse" becomes "Horse".
      return subject.isEmpty() ? subject : subject.left(1).toUpper() + subject.mid(1);
    }
    case PackKind::animaltext:
      return l->downloadPackAnimalTexts(languageOptionFor(subject).nativeName);
  }
  return pack.id;
}

QString packBatchNames(const std::vector<const PackEntry*>& packs) {
  if (packs.empty()) return {};
  // Two or more packs that are all animals, animal texts or teeth details get one collective name;
  // a single one keeps its own.
  if (packs.size() >= 2) {
    const bool animals = std::all_of(packs.begin(), packs.end(), [](const PackEntry* p) {
      return p->kind == PackKind::animal || p->kind == PackKind::animaltext ||
             (p->kind == PackKind::detail && p->subject().endsWith(QLatin1String("_teeth")));
    });
    if (animals) return catalogOf()->tourAnimals();
  }
  std::vector<const PackEntry*> named;
  for (const PackEntry* p : packs)
    if (p->kind != PackKind::animaltext) named.push_back(p);
  // Needed only for a lone text pack, since several of them have already returned above.
  if (named.empty()) named = packs;
  if (named.size() == 1) return packDisplayName(*named.front());
  // Three named packs give the first one's name and " +2"; text packs are not counted.
  return packDisplayName(*named.front()) + QStringLiteral(" +") + QString::number(named.size() - 1);
}

}  // namespace veltrisa
