#pragma once
// Reading the content bundle: the cached texts of its files, and the typed readers every
// content record goes through. A required key that is missing or of the wrong type throws a
// ContentError naming the file and the key's path, so one bad record fails its whole file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <rapidjson/document.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veltrisa::content {

using Vec3 = std::array<double, 3>;

// A read-only value of a bundle file's JSON tree. The bundle is large and read at every
// start, so it is parsed into one compact tree (insertion order kept) and read through
// these light views; the user's stores keep their own JSON handling.
// A value returned by parse() or assetObject() owns the tree; the values reached from it
// (members, elements) only point into it and must not outlive it.
struct JsonMember;

class Json {
 public:
  Json() = default;  // null

  // The tree of a JSON text; throws ContentError when the text is not valid JSON.
  static Json parse(std::string_view text);

  bool is_null() const { return !v_ || v_->IsNull(); }
  // False for the value of a member or element that is not there (a JSON null exists).
  bool exists() const { return v_ != nullptr; }
  bool is_object() const { return v_ && v_->IsObject(); }
  bool is_array() const { return v_ && v_->IsArray(); }
  bool is_string() const { return v_ && v_->IsString(); }
  bool is_boolean() const { return v_ && v_->IsBool(); }
  bool is_number() const { return v_ && v_->IsNumber(); }
  bool is_number_integer() const { return v_ && (v_->IsInt64() || v_->IsUint64()); }
  const char* type_name() const;

  // Elements of a list, members of an object; 0 for anything else.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The element at i (null past the end or when this is no list).
  Json operator[](std::size_t i) const;
  Json operator[](int i) const { return (*this)[std::size_t(i)]; }
  // The member under key (null when missing or when this is no object).
  Json operator[](const char* key) const;
  bool contains(const char* key) const;

  // Scalars; each expects its kind (checked by the typed readers before).
  std::string_view str() const { return is_string() ? std::string_view(v_->GetString(), v_->GetStringLength()) : std::string_view(); }
  QString qstr() const { return is_string() ? QString::fromUtf8(v_->GetString(), qsizetype(v_->GetStringLength())) : QString(); }
  double num() const { return is_number() ? v_->GetDouble() : 0.0; }
  long long integer() const { return v_ && v_->IsInt64() ? v_->GetInt64() : 0; }
  bool boolean() const { return v_ && v_->IsBool() && v_->GetBool(); }

  // Iteration over a list's elements.
  class Iterator {
   public:
    Iterator(const rapidjson::Value* p) : p_(p) {}
    Json operator*() const { return Json(p_); }
    Iterator& operator++() { ++p_; return *this; }
    bool operator!=(const Iterator& o) const { return p_ != o.p_; }
    bool operator==(const Iterator& o) const { return p_ == o.p_; }
   private:
    const rapidjson::Value* p_;
  };
  Iterator begin() const;
  Iterator end() const;

  // The members of an object in file order.
  using Member = JsonMember;
  std::vector<Member> members() const;

 private:
  explicit Json(const rapidjson::Value* v) : v_(v) {}
  std::shared_ptr<const void> tree_;  // set on the value that owns the tree
  const rapidjson::Value* v_ = nullptr;
};

struct JsonMember {
  std::string_view key;
  Json value;
};

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a bundle file ("content/muscles.json", "model/trunk.json"). The first call for
// a path reads it; later calls get the same text or the same failure for the rest of the
// process. Throws ContentError when the file cannot be read.
QByteArray assetText(const QString& relativePath);
// Forgets every cached text (tests that swap fixture bundles).
void clearAssetTextCache();
// Whether the text (or failure) of the path is cached; forgetting it has the next call read it.
bool isAssetTextCached(const QString& relativePath);
void forgetAssetText(const QString& relativePath);
// The full paths of the bundle files read so far (benchmarks compare their reading).
QStringList cachedAssetPaths();

// The decoded JSON object of a bundle file; throws ContentError when it is missing, is not
// JSON or is not an object.
Json assetObject(const QString& relativePath);
Json parseObject(const QByteArray& text, const QString& file);

// Where a value sits, for error messages: "muscles.json: muscles[3].origin".
class Where {
 public:
  explicit Where(QString file) : file_(std::move(file)) {}
  Where key(const char* k) const;
  Where index(std::size_t i) const;
  [[noreturn]] void fail(const QString& problem) const;
  QString text() const;

 private:
  void append(std::string_view s);
  // The path is built for every value read, and read only on a failure: kept inline, no
  // allocation (a path past the buffer ends in "...").
  QString file_;
  std::array<char, 183> path_{};
  unsigned char length_ = 0;
};

// Required values.
Json member(const Json& obj, const char* key, const Where& w);
QString text(const Json& obj, const char* key, const Where& w);
QStringList texts(const Json& obj, const char* key, const Where& w);
Json list(const Json& obj, const char* key, const Where& w);
Json object(const Json& obj, const char* key, const Where& w);
bool boolean(const Json& obj, const char* key, const Where& w);
double number(const Json& obj, const char* key, const Where& w);
int integer(const Json& obj, const char* key, const Where& w);
Vec3 vec3(const Json& obj, const char* key, const Where& w);
Vec3 vec3Of(const Json& value, const Where& w);
QString textOf(const Json& value, const Where& w);

// Optional values: missing or null give the default; another type fails.
bool isAbsent(const Json& obj, const char* key);
std::optional<QString> optText(const Json& obj, const char* key, const Where& w);
QString textOr(const Json& obj, const char* key, const QString& fallback, const Where& w);
QStringList optTexts(const Json& obj, const char* key, const Where& w);
std::optional<bool> optBoolean(const Json& obj, const char* key, const Where& w);
std::optional<double> optNumber(const Json& obj, const char* key, const Where& w);
// "status": a text or null when present.
void checkStatus(const Json& obj, const Where& w);
// "review" (any type): pending exactly when it is the text "pending"; likewise "unreviewed".
bool isReviewValue(const Json& obj, const char* value);

}  // namespace veltrisa::content
