/*
 * Loads a language's gzip JSON tables, keeps them in hashes and answers lookups by term key or by
 * a hash of the English text. load() changes lang_ and empties the hashes at once; readGzipJson()
 * then gets the bytes through the current sources, decodes them on the thread pool and hands back
 * an object for fill(). Results are checked against lang_ before they are stored, so overlapping
 * loads cannot mix languages. Animal texts come from a second table, merged into the same text_
 * hash once ensureAnimalTexts() has been called.
 */
#include "app/shell/content_i18n.h"

#include <zlib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QPromise>
#include <QThreadPool>
#include <stdexcept>
#include <string>

#include "app/shell/async.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa {
namespace {

const QString kComponent = QStringLiteral("ContentI18n");

// Built on first use and returned by reference, so setSources() and reset() replace the contents
// in place and later reads see the new functions.
ContentSources& currentSources() {
  static ContentSources s = ContentSources::bundle();
  return s;
}

// Inflates in 64 KiB rounds until the stream reports its end. Empty input makes no progress and so
// throws "truncated gzip data".
std::string gunzip(const QByteArray& bytes) {
  z_stream z{};
  // 15 window bits, +16: the gzip container only.
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("cannot start gunzip");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[64 * 1024];
  int rc = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    // Each round offers an empty output buffer, so Z_BUF_ERROR here can only mean that the input
    // ran out before the end of the stream.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      const std::string why = z.msg ? z.msg : rc == Z_BUF_ERROR ? "truncated gzip data" : "corrupt gzip data";
      // z_stream has no destructor, so its memory must be released by hand before the throw.
      inflateEnd(&z);
      throw std::runtime_error("gunzip: " + why);
    }
    // Only the filled part is kept: 70000 bytes of output arrive as 65536 in the first round and
    // 4464 in the second.
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (rc != Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char c = *p;
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++p;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence needs extra + 1 bytes. A three-byte lead with two bytes left gives 2 <= 2 and is
    // rejected before p[2] would be read past the end.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by extra. C0 80 decodes to 0, below
    // 0x80, so it is overlong; ED A0 80 decodes to 0xD800, a surrogate.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

// QPromise can only be moved, so the callbacks share one through a shared_ptr, and whichever path
// ends the read completes it here.
void finishWith(const std::shared_ptr<QPromise<JsonRef>>& promise, JsonRef value) {
  promise->addResult(std::move(value));
  promise->finish();
}

}  // namespace

ContentSources ContentSources::bundle() {
  ContentSources s;
  s.readAssetBytes = [](const QString& path) {
    QFile file(paths::assetPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
      log::line(QStringLiteral("Packs"), QStringLiteral("cannot read ") + path + QStringLiteral(" (") +
                                             file.errorString() + QLatin1Char(')'));
      // An unreadable file is an empty result, not a failed future, so readGzipJson() gives null
      // without logging a second time.
      return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    }
    return QtFuture::makeReadyFuture(std::optional<QByteArray>(file.readAll()));
  };
  s.hasAsset = [](const QString& path) { return QFileInfo(paths::assetPath(path)).isFile(); };
  // With no pack ever named, loadAnimalTexts() returns before it would reach download.
  s.packOfAsset = [](const QString&) { return std::optional<QString>(); };
  s.download = [](const QString& pack) { return async::failed(QStringLiteral("no pack store for ") + pack); };
  return s;
}

nlohmann::json decodeGzipJson(const QByteArray& bytes) {
  const std::string text = gunzip(bytes);
  if (!validUtf8(text)) throw std::runtime_error("malformed UTF-8");
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("invalid JSON: ") + e.what());
  }
  // Text such as [] or null is valid JSON but is refused here, so the table code can count on an
  // object.
  if (!value.is_object()) throw std::runtime_error("the top level is not a JSON object");
  return value;
}

// Failures that reach noTable are logged and turned into a null table, so callers test the pointer
// instead of handling an exception.
QFuture<JsonRef> readGzipJson(const QString& assetPath) {
  auto promise = std::make_shared<QPromise<JsonRef>>();
  promise->start();
  QFuture<JsonRef> result = promise->future();
  auto noTable = [assetPath, promise](const QString& error) {
    log::line(kComponent, QStringLiteral("no ") + assetPath + QStringLiteral(" (") + error + QLatin1Char(')'));
    finishWith(promise, nullptr);
  };
  QFuture<std::optional<QByteArray>> read;
  // A reader can also throw before it returns a future, for instance when the std::function is
  // empty; that ends as a null table too.
  try {
    read = ContentI18n::sources().readAssetBytes(assetPath);
  } catch (const std::exception& e) {
    noTable(QString::fromUtf8(e.what()));
    return result;
  }
  async::whenFinished(read, &ContentI18n::instance(), [read, promise, noTable](std::optional<QString> err) {
    if (err) return noTable(*err);
    std::optional<QByteArray> bytes = read.result();
    if (!bytes) return finishWith(promise, nullptr);  // the reader logged why
    // The decoding gets the bytes and hands back the decoded object; nothing else is shared.
    auto decoded = std::make_shared<QPromise<JsonRef>>();
    decoded->start();
    QFuture<JsonRef> decodedFuture = decoded->future();
    QThreadPool::globalInstance()->start([decoded, data = std::move(*bytes)] {
      try {
        decoded->addResult(std::make_shared<const nlohmann::json>(decodeGzipJson(data)));
      } catch (const std::exception& e) {
        // An exception that escaped a pool task would end the process, so it travels through the
        // promise and comes out as the error text in the second callback.
        decoded->setException(std::make_exception_ptr(std::runtime_error(e.what())));
      }
      decoded->finish();
    });
    async::whenFinished(decodedFuture, &ContentI18n::instance(),
                        [decodedFuture, promise, noTable](std::optional<QString> error) {
                          if (error) return noTable(*error);
                          finishWith(promise, decodedFuture.result());
                        });
  });
  return result;
}

ContentI18n& ContentI18n::instance() {
  // Never deleted, so it stays valid as the context object of callbacks that finish late.
  static ContentI18n* one = new ContentI18n();
  return *one;
}

ContentI18n* ContentI18n::create(QQmlEngine*, QJSEngine*) {
  ContentI18n* one = &instance();
  // C++ code shares this object, so the QML engine must not delete it.
  QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
  return one;
}

const ContentSources& ContentI18n::sources() { return currentSources(); }
void ContentI18n::setSources(ContentSources sources) { currentSources() = std::move(sources); }

QString ContentI18n::tablePath(const QString& code) {
  return QStringLiteral("assets/content/i18n/") + code + QStringLiteral(".json.gz");
}
QString ContentI18n::animalTablePath(const QString& code) {
  return QStringLiteral("assets/content/i18n/animals_") + code + QStringLiteral(".json.gz");
}

// Emits no changed. A read still under way for another language cannot fill the tables afterwards,
// because lang_ no longer matches.
void ContentI18n::reset() {
  lang_ = QStringLiteral("en");
  loadCount_ = 0;
  names_.clear();
  search_.clear();
  text_.clear();
  animalsWanted_ = false;
  animalTextsLang_.reset();
  currentSources() = ContentSources::bundle();
}

void ContentI18n::bump() {
  // Counted before the signal, so listeners that read loadCount see the new value.
  ++loadCount_;
  emit changed();
}

void ContentI18n::fill(const nlohmann::json& table) {
  // Entries of another shape than text (or a list of texts for search words) are skipped.
  int skipped = 0;
  // Names and search words are collected in local hashes and moved in together at the end, so the
  // members never hold half a table.
  QHash<QString, QString> names;
  if (auto it = table.find("names"); it != table.end() && it->is_object()) {
    for (const auto& [key, value] : it->items()) {
      if (value.is_string()) names.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
      else ++skipped;
    }
  }
  QHash<QString, QStringList> search;
  if (auto it = table.find("search"); it != table.end() && it->is_object()) {
    for (const auto& [key, value] : it->items()) {
      if (!value.is_array()) {
        ++skipped;
        continue;
      }
      // A bad word costs only itself: ["a", 5, "b"] stores a and b and counts one skipped entry.
      QStringList words;
      for (const auto& w : value) {
        if (w.is_string()) words.append(QString::fromStdString(w.get<std::string>()));
        else ++skipped;
      }
      search.insert(QString::fromStdString(key), words);
    }
  }
  names_ = std::move(names);
  search_ = std::move(search);
  // Texts are added to text_, not swapped in: load() has already cleared it, and animal texts
  // merged in the meantime must survive.
  mergeTexts(table);
  if (skipped > 0)
    log::line(kComponent, QStringLiteral("skipped ") + QString::number(skipped) +
                              QStringLiteral(" entries of an unexpected shape in ") + tablePath(lang_));
}

// Later tables win where a key occurs twice. Values that are not strings are passed over without
// being counted.
void ContentI18n::mergeTexts(const nlohmann::json& table) {
  if (auto it = table.find("text"); it != table.end() && it->is_object()) {
    for (const auto& [key, value] : it->items())
      if (value.is_string()) text_.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
  }
}

QFuture<void> ContentI18n::load(const QString& code) {
  // Asking for the language already set does no work once a load has been counted. English needs
  // no table, so it returns here even at count 0.
  if (code == lang_ && (loadCount_ > 0 || code == QLatin1String("en"))) return async::ready();
  // Switch at once: from here every lookup falls back to English until the new tables arrive.
  lang_ = code;
  names_.clear();
  search_.clear();
  text_.clear();
  // Clearing text_ also dropped the animal texts, so the marker must go with it. Otherwise, after
  // de, fr, de, it would still match and ensureAnimalTexts() would skip the read.
  animalTextsLang_.reset();

  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // Notifies before completing, so code waiting on the future finds the count already raised.
  auto finish = [this, promise] {
    bump();
    promise->finish();
  };
  if (code == QLatin1String("en")) {
    finish();
    return done;
  }
  QFuture<JsonRef> read = readGzipJson(tablePath(code));
  async::whenFinished(read, this, [this, read, code, finish](std::optional<QString>) {
    // A failed read holds no result, and result() would rethrow its error, so the count is checked
    // first.
    const JsonRef table = read.resultCount() > 0 ? read.result() : nullptr;
    // A result for a language that is no longer current is dropped: the newer load fills.
    if (table && lang_ == code) fill(*table);
    // Reached for dropped results too, so that each caller's future completes. Waiting for the
    // animal texts lets one changed signal cover both tables.
    if (!animalsWanted_) return finish();
    async::whenFinished(loadAnimalTexts(), this, [finish](std::optional<QString>) { finish(); });
  });
  return done;
}

QFuture<void> ContentI18n::ensureAnimalTexts() {
  // Set before the early return, so that a call made in English still makes later switches load
  // the animal texts.
  animalsWanted_ = true;
  if (lang_ == QLatin1String("en") || animalTextsLang_ == lang_) return async::ready();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  async::whenFinished(loadAnimalTexts(), this, [this, promise](std::optional<QString>) {
    bump();
    promise->finish();
  });
  return done;
}

// Does not notify when the table is on the device; the callers bump once it completes. A missing
// or broken table still completes the future normally.
QFuture<void> ContentI18n::loadAnimalTexts() {
  const QString language = lang_;
  const QString path = animalTablePath(language);
  const ContentSources& s = sources();
  if (s.hasAsset && s.hasAsset(path)) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    QFuture<JsonRef> read = readGzipJson(path);
    async::whenFinished(read, this, [this, read, language, promise](std::optional<QString>) {
      const JsonRef table = read.resultCount() > 0 ? read.result() : nullptr;
      if (table && lang_ == language) {
        mergeTexts(*table);
        // Marked only after a successful merge, so a later ensureAnimalTexts() tries again after a
        // failure.
        animalTextsLang_ = language;
      }
      promise->finish();
    });
    return done;
  }
  const std::optional<QString> pack = s.packOfAsset ? s.packOfAsset(path) : std::nullopt;
  if (pack && s.download) {
    // Not awaited: the texts arrive with the pack.
    async::whenFinished(s.download(*pack), this, [this, language, path](std::optional<QString> err) {
      if (err) {
        log::line(kComponent, path + QStringLiteral(" not downloaded (") + *err + QLatin1Char(')'));
        return;
      }
      // The download may outlast a language switch or a reset(), and then these texts are no
      // longer wanted.
      if (lang_ != language || !animalsWanted_) return;
      // Runs again so that the newly installed table is found by hasAsset. It bumps here because
      // the first caller has long been told it was done.
      async::whenFinished(loadAnimalTexts(), this, [this](std::optional<QString>) { bump(); });
    });
  }
  return async::ready();
}

// The hash covers the exact UTF-8 bytes, so any edit to the English text, even a space, gives
// another key and loses the translation. "abc" gives "a9993e364706".
QString ContentI18n::textKey(const QString& english) {
  return QString::fromLatin1(QCryptographicHash::hash(english.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

QString ContentI18n::name(const QString& termKey, const QString& english) const {
  if (lang_ == QLatin1String("en")) return english;
  QString found = names_.value(termKey);
  // An empty translation counts as missing, so the lookup moves on from the term key to the text
  // key and then to the English text.
  if (found.isEmpty() && !english.isEmpty()) found = text_.value(textKey(english));
  // Outside English a name without a translation shows its English text, first letter upper-cased.
  if (found.isEmpty()) found = english;
  // Indexing needs at least one character, hence the check. Translations found in the tables are
  // upper-cased as well.
  if (!found.isEmpty()) found[0] = found[0].toUpper();
  return found;
}

QString ContentI18n::translateText(const QString& english) const {
  if (lang_ == QLatin1String("en") || english.isEmpty()) return english;
  const auto it = text_.constFind(textKey(english));
  // Unlike name(), an entry that exists but is empty is returned as it is.
  return it == text_.constEnd() ? english : *it;
}

bool ContentI18n::hasTranslation(const QString& english) const {
  return lang_ != QLatin1String("en") && !english.isEmpty() && text_.contains(textKey(english));
}

// An unknown key gives an empty list, as does every key in English, where the table is empty.
QStringList ContentI18n::searchNames(const QString& termKey) const { return search_.value(termKey); }

}  // namespace veltrisa
