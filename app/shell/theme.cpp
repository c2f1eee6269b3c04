#include "app/shell/theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa {
namespace {

struct TextStyle {
  qreal size;
  int weight;
  qreal letterSpacing;
  qreal lineHeight;  // 0: the default
};

const QHash<QString, TextStyle>& styles() {
  static const QHash<QString, TextStyle> s = {
      {"displaySmall", {38, 800, -1.6, 1.05}},   {"headlineLarge", {32, 700, -1.1, 1.08}},
      {"headlineMedium", {28, 700, -0.9, 1.12}}, {"headlineSmall", {22, 700, -0.55, 1.2}},
      {"titleLarge", {20, 700, -0.45, 1.25}},    {"titleMedium", {16, 600, -0.2, 1.3}},
      {"titleSmall", {14.5, 600, -0.1, 1.3}},    {"bodyLarge", {16, 400, -0.15, 1.45}},
      {"bodyMedium", {14, 400, -0.05, 1.45}},    {"bodySmall", {12.5, 400, 0.0, 1.4}},
      {"labelLarge", {13.5, 600, -0.05, 0}},     {"labelMedium", {12, 600, 0.1, 0}},
      {"labelSmall", {11, 600, 0.5, 0}},
  };
  return s;
}

bool& brandLoaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

const QString kBrandFamily = QStringLiteral("Plus Jakarta Sans");

QColor Theme::blend(const QColor& from, const QColor& to, double t) {
  auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

bool Theme::loadBrandFont() {
  static bool tried = false;
  if (tried) return brandLoaded();
  tried = true;
  const QDir dir(paths::assetPath(QStringLiteral("fonts")));
  for (const QString& f : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(f));
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kBrandFamily)) brandLoaded() = true;
  }
  if (!brandLoaded()) log::line(QStringLiteral("Theme"), QStringLiteral("brand font not found; using the system sans"));
  applyFallbacks(QStringLiteral("en"));
  return brandLoaded();
}

QStringList Theme::fallbackFamilies(const QString& localeName) {
  QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"),
                     QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK KR")};
  const QString first = localeName == QLatin1String("ja")        ? QStringLiteral("Noto Sans CJK JP")
                        : localeName == QLatin1String("ko")      ? QStringLiteral("Noto Sans CJK KR")
                        : localeName == QLatin1String("zh_Hant") ? QStringLiteral("Noto Sans CJK TC")
                                                                 : QStringLiteral("Noto Sans CJK SC");
  cjk.removeAll(first);
  cjk.prepend(first);
  return QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                     QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Thai")} +
         cjk;
}

void Theme::applyFallbacks(const QString& localeName) {
  const QStringList families = fallbackFamilies(localeName);
  for (const QString& family : {kBrandFamily, fontFamily()}) {
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, families);
  }
}

QString Theme::fontFamily() {
  return brandLoaded() ? kBrandFamily : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont Theme::font(const QString& role) const {
  const TextStyle st = styles().value(role, styles().value(QStringLiteral("bodyMedium")));
  QFont f(fontFamily());
  f.setPixelSize(qRound(st.size));
  // Fractional sizes (14.5, 12.5) need the point size: 1 px = 0.75 pt at the logical 96 dpi.
  if (st.size != qRound(st.size)) f.setPointSizeF(st.size * 0.75);
  f.setWeight(QFont::Weight(st.weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, st.letterSpacing);
  return f;
}

qreal Theme::lineHeight(const QString& role) const {
  const TextStyle st = styles().value(role, styles().value(QStringLiteral("bodyMedium")));
  return st.lineHeight > 0 ? st.lineHeight : 1.0;
}

}  // namespace veltrisa
