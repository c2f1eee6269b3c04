#pragma once
// Judging a typed answer: both sides are folded (case, accents), stripped of punctuation and
// filler words, and compared exactly, within a typing allowance that grows with the
// answer's length, or with the words in another order.
#include <QString>
#include <QStringList>

namespace veltrisa {

// Lower-cased, accented letters replaced by their base letters ("ß" by "ss").
QString foldDiacritics(const QString& text);
// Folded; runs of white space, punctuation and symbols made one space; filler words
// ("the", "muscle", "m", "os", "of", ...) dropped unless nothing else is left.
QString normalizeAnswer(const QString& text);
// Optimal-string-alignment distance over code points (a swap of neighbours costs 1).
int editDistance(const QString& a, const QString& b);
// The typing errors allowed against a normalised answer: a quarter of its length for
// Thai, kana, CJK and Hangul; else none up to 4 code points, then one per 6, at least 1.
int typingAllowance(const QString& normalizedAnswer);
bool matchesTypedAnswer(const QString& typed, const QStringList& accepted);

}  // namespace veltrisa
