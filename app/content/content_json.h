#pragma once
// Reading the content bundle: the cached texts of its files, and the typed readers every
// content record goes through. A required key that is missing or of the wrong type throws a
// ContentError naming the file and the key's path, so one bad record fails its whole file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace veltrisa::content {

using Json = nlohmann::ordered_json;
using Vec3 = std::array<double, 3>;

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
  QString file_;
  std::string path_;
};

// Required values.
const Json& member(const Json& obj, const char* key, const Where& w);
QString text(const Json& obj, const char* key, const Where& w);
QStringList texts(const Json& obj, const char* key, const Where& w);
const Json& list(const Json& obj, const char* key, const Where& w);
const Json& object(const Json& obj, const char* key, const Where& w);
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
