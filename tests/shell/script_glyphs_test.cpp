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

// The characters of `text` that no font of the chain draws.
QString missingCharacters(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  QString missing;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<qsizetype> chars = run.stringIndexes();
    for (qsizetype i = 0; i < glyphs.size(); ++i)
      if (glyphs[i] == 0 && i < chars.size()) missing += text.at(chars[i]);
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
  for (const LanguageOption& option : languageOptions()) {
    const QString localeName = catalogForLocale(option.locale)->localeName();
    Theme::applyFallbacks(localeName);
    for (const char* role : {"bodyMedium", "titleLarge"}) {
      const QFont font = theme.font(QString::fromLatin1(role));
      EXPECT_EQ(missingCharacters(option.nativeName, font), QString()) << option.code.toStdString() << " name";
      QSet<QChar> missing;
      QString firstText;
      for (const QString& text : sampleTexts(localeName)) {
        const QString m = missingCharacters(text, font);
        for (QChar c : m) missing.insert(c);
        if (!m.isEmpty() && firstText.isEmpty()) firstText = text;
      }
      QString list;
      for (QChar c : missing) list += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      EXPECT_TRUE(missing.isEmpty()) << option.code.toStdString() << " " << role << ": no glyph for "
                                     << list.toStdString() << "in \"" << firstText.toStdString() << "\"";
    }
  }
  Theme::applyFallbacks(QStringLiteral("en"));
}
