#pragma once
// What every implementation of the message catalog shares: its table of texts, argument
// insertion and the choice of a plural form. The typed members themselves are generated
// from app/l10n/*.msg into class AppLocalizations (app_localizations_gen.h).
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace veltrisa::l10n {

enum class Kind : std::uint8_t { text, args, plural };

// One message of the catalog: its key, kind, number of arguments and first slot.
struct MessageInfo {
  const char* key;
  Kind kind;
  std::uint8_t argc;
  std::uint16_t slot;
};

// The texts of one locale: one slot per fixed or joined message, six per plural message
// (zero, one, two, few, many, other). A null slot is a text the locale does not give; the
// parent table answers for it (zh_Hant's parent is zh, everyone else's is English).
// Placeholders are stored by position: "{0}" is the first argument.
struct LocaleTable {
  const char* localeName;
  const char* const* texts;
  const LocaleTable* parent;
};

enum PluralForm { zeroForm = 0, oneForm, twoForm, fewForm, manyForm, otherForm };

class CatalogBase {
 public:
  virtual ~CatalogBase() = default;
  // The canonical locale name the implementation was made for ("de", "zh_Hant").
  const QString& localeName() const { return localeName_; }

  // The text of a slot as this implementation answers it (after the fallbacks); for tests
  // and diagnostics. Null when no table in the chain gives it.
  const char* resolvedSlot(int slot) const;
  // True when the locale's own table (not a fallback) gives the message at that slot.
  bool givesOwn(int slot, Kind kind) const;

 protected:
  explicit CatalogBase(const LocaleTable& table);
  QString text(int slot) const;
  QString joined(int slot, std::initializer_list<QString> args) const;
  // `args` holds every argument as text, the count first.
  QString plural(int slot, int count, std::initializer_list<QString> args) const;

 private:
  const LocaleTable* table_;
  QString localeName_;
};

// The CLDR plural category of a whole number in a locale ("zero", "one", "two", "few",
// "many" or "other"), from the platform's plural rules; "other" when they are not to be had.
QString pluralCategory(const QString& localeName, int n);

// Which of the six forms a plural message shows for n. `forms` are the message's forms in
// form order, null where not given (the other form is always given). The one form serves a
// count other than 1 of the one category only when it shows the count ("{0}"); otherwise
// such a count takes the other form.
PluralForm choosePluralForm(const char* const forms[6], const QString& localeName, int n);

// The text with "{i}" replaced by the i-th argument, unchanged.
QString fillArguments(const char* text, std::initializer_list<QString> args);

}  // namespace veltrisa::l10n
