#include "app/study/answer_matcher.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace veltrisa {

namespace {

const QHash<char32_t, QString>& foldTable() {
  static const QHash<char32_t, QString> table = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"a", "àáâãäåāăąǎ"}, {"c", "çćĉċč"},      {"d", "ďđ"},         {"e", "èéêëēĕėęěə"},
        {"g", "ĝğġģ"},       {"h", "ĥħ"},         {"i", "ìíîïĩīĭįıǐ"}, {"j", "ĵ"},
        {"k", "ķ"},          {"l", "ĺļľŀł"},      {"n", "ñńņňŉ"},      {"o", "òóôõöøōŏőǒ"},
        {"r", "ŕŗř"},        {"s", "śŝşšș"},      {"t", "ţťŧț"},       {"u", "ùúûüũūŭůűųǔ"},
        {"w", "ŵ"},          {"y", "ýÿŷ"},        {"z", "źżž"},        {"ae", "æ"},
        {"oe", "œ"},         {"ss", "ß"},         {"α", "ά"},          {"ε", "έ"},
        {"η", "ή"},          {"ι", "ίϊΐ"},        {"ο", "ό"},          {"υ", "ύϋΰ"},
        {"ω", "ώ"},          {"σ", "ς"},          {"е", "ё"},
    };
    QHash<char32_t, QString> t;
    for (const auto& [base, chars] : rows) {
      const QString b = QString::fromUtf8(base);
      for (char32_t c : QString::fromUtf8(chars).toUcs4()) t.insert(c, b);
    }
    return t;
  }();
  return table;
}

const QStringList& stopWords() {
  static const QStringList words{QStringLiteral("the"),   QStringLiteral("muscle"),   QStringLiteral("muscles"),
                                 QStringLiteral("m"),     QStringLiteral("mm"),       QStringLiteral("musculus"),
                                 QStringLiteral("musculi"), QStringLiteral("bone"),   QStringLiteral("os"),
                                 QStringLiteral("of"),    QStringLiteral("right"),    QStringLiteral("left")};
  return words;
}

bool hasDenseScript(const QString& text) {
  static const QRegularExpression dense(
      QStringLiteral("[\\x{0E00}-\\x{0E7F}\\x{3040}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{AC00}-\\x{D7AF}]"));
  return dense.match(text).hasMatch();
}

QString sortedWords(const QString& text) {
  QStringList w = text.split(QLatin1Char(' '));
  std::sort(w.begin(), w.end());  // code-unit order
  return w.join(QLatin1Char(' '));
}

}  // namespace

QString foldDiacritics(const QString& text) {
  const QHash<char32_t, QString>& table = foldTable();
  QString out;
  out.reserve(text.size());
  for (char32_t c : text.toLower().toUcs4()) {
    auto it = table.constFind(c);
    if (it != table.constEnd())
      out += *it;
    else
      out += QString::fromUcs4(&c, 1);
  }
  return out;
}

QString normalizeAnswer(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s\\p{P}\\p{S}]+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  QString s = foldDiacritics(text);
  s.replace(separators, QStringLiteral(" "));
  s = s.trimmed();
  const QStringList all = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList kept;
  for (const QString& w : all)
    if (!stopWords().contains(w)) kept << w;
  return (kept.isEmpty() ? all : kept).join(QLatin1Char(' '));
}

int editDistance(const QString& a, const QString& b) {
  const QList<uint> x = a.toUcs4(), y = b.toUcs4();
  const qsizetype n = x.size(), m = y.size();
  if (n == 0) return int(m);
  if (m == 0) return int(n);
  std::vector<int> twoBack(m + 1), prev(m + 1), cur(m + 1);
  for (qsizetype j = 0; j <= m; ++j) prev[j] = int(j);
  for (qsizetype i = 1; i <= n; ++i) {
    cur[0] = int(i);
    for (qsizetype j = 1; j <= m; ++j) {
      const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
      int v = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) v = std::min(v, twoBack[j - 2] + 1);
      cur[j] = v;
    }
    std::swap(twoBack, prev);
    std::swap(prev, cur);
  }
  return prev[m];
}

int typingAllowance(const QString& a) {
  const int n = int(a.toUcs4().size());
  if (hasDenseScript(a)) return n / 4;
  if (n <= 4) return 0;
  return std::max(1, n / 6);
}

bool matchesTypedAnswer(const QString& typed, const QStringList& accepted) {
  const QString q = normalizeAnswer(typed);
  if (q.isEmpty()) return false;
  QString qSorted;
  for (const QString& answer : accepted) {
    if (answer.trimmed().isEmpty()) continue;
    const QString a = normalizeAnswer(answer);
    if (a == q) return true;
    if (editDistance(q, a) <= typingAllowance(a)) return true;
    if (qSorted.isEmpty()) qSorted = sortedWords(q);
    if (sortedWords(a) == qSorted) return true;
  }
  return false;
}

}  // namespace veltrisa
