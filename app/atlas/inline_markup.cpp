/*
 * Turns the asterisk markup of a text into styled runs, and the runs into escaped HTML. One
 * regular expression cuts the text from left to right, and whatever lies between two matches
 * becomes a plain run. The block reader works on its own: it strips only the prefix and leaves
 * inline asterisks in the text.
 */
#include "app/atlas/inline_markup.h"

#include <QRegularExpression>

namespace veltrisa {

// The longest marker stands first in the pattern, so "***a***" is read as bold italic. "a **b** c"
// gives plain "a ", bold "b" and plain " c"; an empty text gives no runs.
std::vector<MarkupRun> parseInlineMarkup(const QString& text) {
  // A run never spans a line break: '.' does not match one.
  static const QRegularExpression re(QStringLiteral(R"(\*\*\*(.+?)\*\*\*|\*\*(.+?)\*\*|\*(.+?)\*)"));
  std::vector<MarkupRun> runs;
  qsizetype at = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedStart() > at) runs.push_back({MarkupStyle::plain, text.mid(at, m.capturedStart() - at)});
    // A group that took no part in the match has start -1, which tells the three alternatives
    // apart.
    if (m.capturedStart(1) >= 0) runs.push_back({MarkupStyle::boldItalic, m.captured(1)});
    else if (m.capturedStart(2) >= 0) runs.push_back({MarkupStyle::bold, m.captured(2)});
    else runs.push_back({MarkupStyle::italic, m.captured(3)});
    at = m.capturedEnd();
  }
  if (at < text.size()) runs.push_back({MarkupStyle::plain, text.mid(at)});
  return runs;
}

QString inlineMarkupHtml(const QString& text) {
  QString out;
  for (const MarkupRun& r : parseInlineMarkup(text)) {
    // Escaping comes before the line breaks are replaced; the other way round, the inserted <br>
    // would be escaped too.
    const QString t = r.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    switch (r.style) {
      case MarkupStyle::plain: out += t; break;
      case MarkupStyle::boldItalic: out += QStringLiteral("<b><i>") + t + QStringLiteral("</i></b>"); break;
      case MarkupStyle::bold: out += QStringLiteral("<b>") + t + QStringLiteral("</b>"); break;
      case MarkupStyle::italic: out += QStringLiteral("<i>") + t + QStringLiteral("</i>"); break;
    }
  }
  return out;
}

ArticleBlock articleBlockOf(const QString& block) {
  if (block.startsWith(QLatin1String("# "))) return {ArticleBlockKind::heading, block.mid(2)};
  if (block.startsWith(QLatin1String("- "))) return {ArticleBlockKind::bullet, block.mid(2)};
  return {ArticleBlockKind::paragraph, block};
}

}  // namespace veltrisa
