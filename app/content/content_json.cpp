/*
 * Reads bundle files, parses them as strict JSON and gives the catalog readers typed access with
 * errors that name the place. Control runs from assetObject through assetText, which caches file
 * texts across threads, to parseObject and Json::parse. The typed getters then go through member
 * or operator[] and report a wrong kind through a Where, which carries the file name and the path
 * down to the value. Json values are light views into a parsed tree that the root owns, so the
 * root has to outlive what is taken from it.
 */
#include "app/content/content_json.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <rapidjson/error/en.h>

#include "app/content/parallel.h"
#include "platform/files/paths.h"

namespace veltrisa::content {
namespace {

// An error is cached like a text, so a file that could not be opened keeps failing until its entry
// is forgotten or the cache is cleared. An empty text without an error is an empty file.
struct CachedText {
  QByteArray text;
  std::optional<QString> error;
};

// Catalogs are built on worker threads, so the cache is shared under a lock; a file is read
// outside it.
QHash<QString, CachedText>& textCache() {
  static QHash<QString, CachedText> cache;
  return cache;
}
QMutex& textCacheMutex() {
  static QMutex mutex;
  return mutex;
}

const char* typeName(const Json& v) { return v.type_name(); }

// Exact numbers; nothing but white space may follow the value. The text is parsed in place
// in the tree's own copy, so its strings are not copied again.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseFullPrecisionFlag;

// The two belong together: after parsing in place, the strings in doc point into text, so text
// must not be changed or freed while doc is in use.
struct Tree {
  std::vector<char> text;
  rapidjson::Document doc;
};

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF); mostly ASCII
// text is checked eight bytes at a time.
bool validUtf8(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // With fewer than eight bytes left the loop goes on byte by byte, so the copy stays inside the
    // text.
    if (i + 8 <= n) {
      std::uint64_t block;
      std::memcpy(&block, p + i, 8);
      // The mask picks the top bit of each byte; if none is set all eight are ASCII. Otherwise
      // only the character at i is decoded and the block test is tried again after it.
      if (!(block & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    // least is the smallest code point that needs this length. E2 82 AC starts with cp = 2,
    // becomes 0x82 and then 0x20AC, which is at least 0x800 and passes; C0 80 gives 0, below 0x80,
    // and is refused as overlong.
    char32_t cp, least;
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, least = 0x10000;
    else return false;
    // A sequence cut off by the end of the text is malformed; this also keeps the reads below in
    // range.
    if (i + extra >= n) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

// Checks the encoding first because the parse flags do not ask RapidJSON to do it. The parser
// overwrites its input, so it works on a copy, which needs the closing NUL as its end mark.
Json Json::parse(std::string_view text) {
  if (!validUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
    throw ContentError("not valid JSON (malformed UTF-8)");
  auto tree = std::make_shared<Tree>();
  tree->text.reserve(text.size() + 1);
  tree->text.assign(text.begin(), text.end());
  tree->text.push_back('\0');
  tree->doc.ParseInsitu<kParseFlags>(tree->text.data());
  if (tree->doc.HasParseError())
    throw ContentError(std::string("not valid JSON (") + rapidjson::GetParseError_En(tree->doc.GetParseError()) +
                       " at byte " + std::to_string(tree->doc.GetErrorOffset()) + ")");
  // The pointer is taken before the move empties tree. Only the root is given the tree; the values
  // reached from it are built from bare pointers.
  Json root(&tree->doc);
  root.tree_ = std::move(tree);
  return root;
}

const char* Json::type_name() const {
  if (is_null()) return "null";
  if (v_->IsObject()) return "object";
  if (v_->IsArray()) return "array";
  if (v_->IsString()) return "string";
  if (v_->IsBool()) return "boolean";
  return "number";
}

std::size_t Json::size() const {
  if (is_array()) return v_->Size();
  if (is_object()) return v_->MemberCount();
  return 0;
}

Json Json::operator[](std::size_t i) const {
  if (!is_array() || i >= v_->Size()) return Json();
  return Json(&(*v_)[rapidjson::SizeType(i)]);
}

// Never throws: a value that is not an object and a missing key both give an empty Json, so
// optional lookups can be chained. With a repeated key the first match counts.
Json Json::operator[](const char* key) const {
  if (!is_object()) return Json();
  auto it = v_->FindMember(key);
  return it == v_->MemberEnd() ? Json() : Json(&it->value);
}

bool Json::contains(const char* key) const { return is_object() && v_->HasMember(key); }

// Only arrays are iterated; for other kinds both ends are null and a loop runs zero times,
// although size() also counts the members of an object.
Json::Iterator Json::begin() const { return Iterator(is_array() ? v_->Begin() : nullptr); }
Json::Iterator Json::end() const { return Iterator(is_array() ? v_->End() : nullptr); }

std::vector<Json::Member> Json::members() const {
  std::vector<Member> out;
  if (!is_object()) return out;
  out.reserve(v_->MemberCount());
  for (auto it = v_->MemberBegin(); it != v_->MemberEnd(); ++it)
    out.push_back({std::string_view(it->name.GetString(), it->name.GetStringLength()), Json(&it->value)});
  return out;
}

// Two threads may both miss and read the same file, but the first to insert wins and the other
// takes that entry. The entry is copied out, so it stays valid after the lock is released.
QByteArray assetText(const QString& relativePath) {
  const QString path = paths::assetPath(relativePath);
  CachedText entry;
  bool cached;
  {
    QMutexLocker lock(&textCacheMutex());
    auto it = textCache().constFind(path);
    cached = it != textCache().cend();
    if (cached) entry = *it;
  }
  if (!cached) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      entry.error = QStringLiteral("cannot read ") + relativePath + QStringLiteral(" (") + f.errorString() + ')';
    else
      entry.text = f.readAll();
    QMutexLocker lock(&textCacheMutex());
    // A text another thread read meanwhile stays the one every caller gets.
    auto it = textCache().find(path);
    if (it == textCache().end()) it = textCache().insert(path, entry);
    entry = *it;
  }
  if (entry.error) throw ContentError(entry.error->toStdString());
  return entry.text;
}

// Builds ahead are discarded before the lock is taken, since builds read through assetText, which
// needs the same non-recursive mutex.
void clearAssetTextCache() {
  discardBuildsAhead();
  QMutexLocker lock(&textCacheMutex());
  textCache().clear();
}

// Also true for a cached failure, which cachedAssetPaths leaves out.
bool isAssetTextCached(const QString& relativePath) {
  const QString path = paths::assetPath(relativePath);
  QMutexLocker lock(&textCacheMutex());
  return textCache().contains(path);
}

void forgetAssetText(const QString& relativePath) {
  const QString path = paths::assetPath(relativePath);
  QMutexLocker lock(&textCacheMutex());
  textCache().remove(path);
}

QStringList cachedAssetPaths() {
  QMutexLocker lock(&textCacheMutex());
  QStringList out;
  for (auto it = textCache().cbegin(); it != textCache().cend(); ++it)
    if (!it->error) out << it.key();
  out.sort();
  return out;
}

// Replaces the parser's message, with its byte offset, by one that names the file.
Json parseObject(const QByteArray& text, const QString& file) {
  Json j;
  try {
    j = Json::parse(std::string_view(text.constData(), std::size_t(text.size())));
  } catch (const ContentError&) {
    throw ContentError((file + QStringLiteral(": not valid JSON")).toStdString());
  }
  if (!j.is_object()) throw ContentError((file + QStringLiteral(": not a JSON object")).toStdString());
  return j;
}

Json assetObject(const QString& relativePath) { return parseObject(assetText(relativePath), relativePath); }

// Text beyond the fixed buffer is dropped, so length_ never passes path_.size() and building a
// path cannot fail.
void Where::append(std::string_view s) {
  const std::size_t room = path_.size() - length_;
  const std::size_t n = std::min(room, s.size());
  std::copy_n(s.data(), n, path_.data() + length_);
  length_ = static_cast<unsigned char>(length_ + n);
}

// Returns an extended copy, so one Where can serve many siblings:
// key("conditions").index(3).key("bone") gives conditions[3].bone, with no dot at the start.
Where Where::key(const char* k) const {
  Where w = *this;
  if (w.length_) w.append(".");
  w.append(k);
  return w;
}

Where Where::index(std::size_t i) const {
  Where w = *this;
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "[%zu]", i);
  w.append(std::string_view(digits, std::size_t(n)));
  return w;
}

QString Where::text() const {
  if (!length_) return file_;
  QString path = QString::fromUtf8(path_.data(), length_);
  // A full buffer is taken as a cut path, even if the text fitted exactly.
  if (length_ == path_.size()) path += QStringLiteral("...");
  return file_ + QStringLiteral(": ") + path;
}

void Where::fail(const QString& problem) const {
  throw ContentError((text() + QStringLiteral(": ") + problem).toStdString());
}

// A missing key and an explicit null count alike, and the optional getters rely on this; a value
// of the wrong kind is still an error.
bool isAbsent(const Json& obj, const char* key) { return obj[key].is_null(); }

Json member(const Json& obj, const char* key, const Where& w) {
  if (!obj.is_object()) w.fail(QStringLiteral("expected an object"));
  Json v = obj[key];
  if (!v.exists()) w.key(key).fail(QStringLiteral("missing"));
  return v;
}

QString textOf(const Json& value, const Where& w) {
  if (!value.is_string()) w.fail(QStringLiteral("expected text, found ") + typeName(value));
  return value.qstr();
}

namespace {
// The member under key, of the kind `is` tests (`what` names it in the error).
Json memberOfKind(const Json& obj, const char* key, const Where& w, bool (Json::*is)() const, const char* what) {
  Json v = member(obj, key, w);
  if (!(v.*is)()) w.key(key).fail(QStringLiteral("expected ") + QLatin1String(what) + QStringLiteral(", found ") + typeName(v));
  return v;
}
}  // namespace

QString text(const Json& obj, const char* key, const Where& w) {
  return memberOfKind(obj, key, w, &Json::is_string, "text").qstr();
}

Json list(const Json& obj, const char* key, const Where& w) { return memberOfKind(obj, key, w, &Json::is_array, "a list"); }

Json object(const Json& obj, const char* key, const Where& w) {
  return memberOfKind(obj, key, w, &Json::is_object, "an object");
}

QStringList texts(const Json& obj, const char* key, const Where& w) {
  const Json v = list(obj, key, w);
  QStringList out;
  out.reserve(qsizetype(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Json item = v[i];
    if (!item.is_string()) w.key(key).index(i).fail(QStringLiteral("expected text, found ") + typeName(item));
    out << item.qstr();
  }
  return out;
}

bool boolean(const Json& obj, const char* key, const Where& w) {
  return memberOfKind(obj, key, w, &Json::is_boolean, "true or false").boolean();
}

double number(const Json& obj, const char* key, const Where& w) {
  return memberOfKind(obj, key, w, &Json::is_number, "a number").num();
}

int integer(const Json& obj, const char* key, const Where& w) {
  return int(memberOfKind(obj, key, w, &Json::is_number_integer, "an integer").integer());
}

// Entries after the third are ignored: [1, 2, 3, 9] gives 1, 2, 3.
Vec3 vec3Of(const Json& v, const Where& w) {
  if (!v.is_array() || v.size() < 3) w.fail(QStringLiteral("expected a list of at least 3 numbers"));
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) w.index(i).fail(QStringLiteral("expected a number"));
    out[i] = v[i].num();
  }
  return out;
}

Vec3 vec3(const Json& obj, const char* key, const Where& w) { return vec3Of(member(obj, key, w), w.key(key)); }

std::optional<QString> optText(const Json& obj, const char* key, const Where& w) {
  const Json v = obj[key];
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) w.key(key).fail(QStringLiteral("expected text, found ") + typeName(v));
  return v.qstr();
}

QString textOr(const Json& obj, const char* key, const QString& fallback, const Where& w) {
  std::optional<QString> t = optText(obj, key, w);
  return t ? *std::move(t) : fallback;
}

QStringList optTexts(const Json& obj, const char* key, const Where& w) {
  if (isAbsent(obj, key)) return {};
  return texts(obj, key, w);
}

std::optional<bool> optBoolean(const Json& obj, const char* key, const Where& w) {
  if (isAbsent(obj, key)) return std::nullopt;
  return boolean(obj, key, w);
}

std::optional<double> optNumber(const Json& obj, const char* key, const Where& w) {
  if (isAbsent(obj, key)) return std::nullopt;
  return number(obj, key, w);
}

// Checks only that a status, when given, is text; its value is neither compared nor kept.
void checkStatus(const Json& obj, const Where& w) {
  if (isAbsent(obj, "status")) return;
  (void)text(obj, "status", w);
}

bool isReviewValue(const Json& obj, const char* value) { return obj["review"].str() == value; }

}  // namespace veltrisa::content
