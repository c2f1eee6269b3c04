#include "app/content/content_json.h"

#include <QFile>
#include <QHash>

#include "platform/files/paths.h"

namespace veltrisa::content {
namespace {

struct CachedText {
  QByteArray text;
  std::optional<QString> error;
};

QHash<QString, CachedText>& textCache() {
  static QHash<QString, CachedText> cache;
  return cache;
}

const char* typeName(const Json& v) { return v.type_name(); }

}  // namespace

QByteArray assetText(const QString& relativePath) {
  const QString path = paths::assetPath(relativePath);
  auto& cache = textCache();
  auto it = cache.find(path);
  if (it == cache.end()) {
    CachedText entry;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      entry.error = QStringLiteral("cannot read ") + relativePath + QStringLiteral(" (") + f.errorString() + ')';
    else
      entry.text = f.readAll();
    it = cache.insert(path, entry);
  }
  if (it->error) throw ContentError(it->error->toStdString());
  return it->text;
}

void clearAssetTextCache() { textCache().clear(); }

QStringList cachedAssetPaths() {
  QStringList out;
  for (auto it = textCache().cbegin(); it != textCache().cend(); ++it)
    if (!it->error) out << it.key();
  out.sort();
  return out;
}

Json parseObject(const QByteArray& text, const QString& file) {
  Json j = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
  if (j.is_discarded()) throw ContentError((file + QStringLiteral(": not valid JSON")).toStdString());
  if (!j.is_object()) throw ContentError((file + QStringLiteral(": not a JSON object")).toStdString());
  return j;
}

Json assetObject(const QString& relativePath) { return parseObject(assetText(relativePath), relativePath); }

Where Where::key(const char* k) const {
  Where w = *this;
  if (!w.path_.empty()) w.path_ += '.';
  w.path_ += k;
  return w;
}

Where Where::index(std::size_t i) const {
  Where w = *this;
  w.path_ += '[' + std::to_string(i) + ']';
  return w;
}

QString Where::text() const {
  return path_.empty() ? file_ : file_ + QStringLiteral(": ") + QString::fromStdString(path_);
}

void Where::fail(const QString& problem) const {
  throw ContentError((text() + QStringLiteral(": ") + problem).toStdString());
}

bool isAbsent(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() || it->is_null();
}

const Json& member(const Json& obj, const char* key, const Where& w) {
  if (!obj.is_object()) w.fail(QStringLiteral("expected an object"));
  auto it = obj.find(key);
  if (it == obj.end()) w.key(key).fail(QStringLiteral("missing"));
  return *it;
}

QString textOf(const Json& value, const Where& w) {
  if (!value.is_string()) w.fail(QStringLiteral("expected text, found ") + typeName(value));
  return QString::fromStdString(value.get_ref<const std::string&>());
}

QString text(const Json& obj, const char* key, const Where& w) { return textOf(member(obj, key, w), w.key(key)); }

const Json& list(const Json& obj, const char* key, const Where& w) {
  const Json& v = member(obj, key, w);
  if (!v.is_array()) w.key(key).fail(QStringLiteral("expected a list, found ") + typeName(v));
  return v;
}

const Json& object(const Json& obj, const char* key, const Where& w) {
  const Json& v = member(obj, key, w);
  if (!v.is_object()) w.key(key).fail(QStringLiteral("expected an object, found ") + typeName(v));
  return v;
}

QStringList texts(const Json& obj, const char* key, const Where& w) {
  const Json& v = list(obj, key, w);
  QStringList out;
  out.reserve(qsizetype(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) out << textOf(v[i], w.key(key).index(i));
  return out;
}

bool boolean(const Json& obj, const char* key, const Where& w) {
  const Json& v = member(obj, key, w);
  if (!v.is_boolean()) w.key(key).fail(QStringLiteral("expected true or false, found ") + typeName(v));
  return v.get<bool>();
}

double number(const Json& obj, const char* key, const Where& w) {
  const Json& v = member(obj, key, w);
  if (!v.is_number()) w.key(key).fail(QStringLiteral("expected a number, found ") + typeName(v));
  return v.get<double>();
}

int integer(const Json& obj, const char* key, const Where& w) {
  const Json& v = member(obj, key, w);
  if (!v.is_number_integer()) w.key(key).fail(QStringLiteral("expected an integer, found ") + typeName(v));
  return v.get<int>();
}

Vec3 vec3Of(const Json& v, const Where& w) {
  if (!v.is_array() || v.size() < 3) w.fail(QStringLiteral("expected a list of at least 3 numbers"));
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) w.index(i).fail(QStringLiteral("expected a number"));
    out[i] = v[i].get<double>();
  }
  return out;
}

Vec3 vec3(const Json& obj, const char* key, const Where& w) { return vec3Of(member(obj, key, w), w.key(key)); }

std::optional<QString> optText(const Json& obj, const char* key, const Where& w) {
  if (isAbsent(obj, key)) return std::nullopt;
  return textOf(obj.at(key), w.key(key));
}

QString textOr(const Json& obj, const char* key, const QString& fallback, const Where& w) {
  return optText(obj, key, w).value_or(fallback);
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

void checkStatus(const Json& obj, const Where& w) {
  if (isAbsent(obj, "status")) return;
  (void)text(obj, "status", w);
}

bool isReviewValue(const Json& obj, const char* value) {
  auto it = obj.find("review");
  return it != obj.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

}  // namespace veltrisa::content
