// The QML side of the catalog: one L10n object for the process, told of every language
// switch and of every load of the content translations.
#include <QJSEngine>
#include <QQmlEngine>

#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "l10n_qml.h"

namespace veltrisa {

L10n::L10n() {
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &L10n::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &L10n::changed);
}

L10n& L10n::instance() {
  static L10n* one = new L10n();
  return *one;
}

L10n* L10n::create(QQmlEngine*, QJSEngine*) {
  L10n* one = &instance();
  QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
  return one;
}

}  // namespace veltrisa
