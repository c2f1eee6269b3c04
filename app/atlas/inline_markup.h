#pragma once
// The small markup of the content's longer texts: ***bold italic***, **bold** and *italic*
// within one line; unbalanced asterisks stay as they are. Also the article blocks: "# " a
// heading, "- " a bullet, anything else a paragraph.
#include <QString>
#include <QStringList>
#include <vector>

namespace veltrisa {

enum class MarkupStyle { plain, boldItalic, bold, italic };

struct MarkupRun {
  MarkupStyle style = MarkupStyle::plain;
  QString text;
  friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

std::vector<MarkupRun> parseInlineMarkup(const QString& text);
// The runs as the styled text of a Text item: the content is escaped, so markup in the
// content can never become tags.
QString inlineMarkupHtml(const QString& text);

enum class ArticleBlockKind { heading, bullet, paragraph };
struct ArticleBlock {
  ArticleBlockKind kind = ArticleBlockKind::paragraph;
  QString text;  // without its "# " or "- "
};
ArticleBlock articleBlockOf(const QString& block);

}  // namespace veltrisa
