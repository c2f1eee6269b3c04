// Every language renders in its own script: its name in the picker and its texts find a glyph
// for each character in the app's font or one of its fallbacks (no empty boxes).
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <QTextLayout>

#include "app/shell/app_localizations.h"
#include "app/shell/language_settings.h"
#include "app/shell/theme.h"

using namespace veltrisa;

namespace {

// Whether the font chain draws every character of `text` (glyph 0 is the empty box).
bool drawsAll(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();

  for (const QGlyphRun& run : layout.glyphRuns())
    for (quint32 glyph : run.glyphIndexes())
      if (glyph == 0) return false;
  return true;
}

// The characters of `texts` that no font of the chain draws, each once.
QString missingCharacters(const QStringList& texts, const QFont& font) {
  QSet<uint> seen;
  QString missing;
  for (const QString& text : texts)
    for (uint cp : text.toUcs4()) {
      if (seen.contains(cp) || cp == ' ') continue;
      seen.insert(cp);
      const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
      if (!drawsAll(one, font)) missing += QStringLiteral("U+%1 ").arg(cp, 4, 16, QLatin1Char('0'));
    }
  return missing;
}

// The texts a locale gives itself: every fixed text and every plural form, lines joined.
QStringList sampleTexts(const QString& localeName) {
  const CatalogRef catalog = l10n::createCatalog(localeName);
  QStringList out;
  for (const l10n::MessageInfo& m : l10n::kMessages) {
    const int forms = m.kind == l10n::Kind::plural ? 6 : 1;
    for (int f = 0; f < forms; ++f)
      if (const char* s = catalog->resolvedSlot(m.slot + f))
        out << QString::fromUtf8(s).replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
  return out;
}

}  // namespace

TEST(ScriptGlyphs, EveryLanguageNameAndTextHasItsGlyphs) {
  Theme::loadBrandFont();
  const Theme theme;
  // The check sees an empty box: an unassigned code point that no font draws.
  ASSERT_NE(missingCharacters({QString(QChar(0x0378))}, theme.font(QStringLiteral("bodyMedium"))), QString());
  for (const LanguageOption& option : languageOptions()) {
    const QString localeName = catalogForLocale(option.locale)->localeName();
    Theme::applyFallbacks(localeName);
    for (const char* role : {"bodyMedium", "titleLarge"}) {
      const QFont font = theme.font(QString::fromLatin1(role));
      EXPECT_EQ(missingCharacters({option.nativeName}, font), QString()) << option.code.toStdString() << " name";
      EXPECT_EQ(missingCharacters(sampleTexts(localeName), font), QString()) << option.code.toStdString() << " " << role;
    }
  }
  Theme::applyFallbacks(QStringLiteral("en"));
}
