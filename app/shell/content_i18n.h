#pragma once
// The translation of body content (names, search words, longer texts) into the app's
// language: one gzip table per language under assets/content/i18n/, decoded off the UI
// thread, swapped whole at each language switch; everything falls back to English.
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

using JsonRef = std::shared_ptr<const nlohmann::json>;

// Where the tables come from. The defaults read the content bundle; the pack store puts in
// its own reader (bundle or installed pack file) and its download of a missing pack.
struct ContentSources {
  // The file's bytes, or none when it is not on the device or cannot be read.
  std::function<QFuture<std::optional<QByteArray>>(const QString& assetPath)> readAssetBytes;
  // Whether the asset is on the device (in the bundle or an installed pack).
  std::function<bool(const QString& assetPath)> hasAsset;
  // The pack that carries the asset, if any.
  std::function<std::optional<QString>(const QString& assetPath)> packOfAsset;
  // Downloads a pack; fails with the error text.
  std::function<QFuture<void>(const QString& packId)> download;

  static ContentSources bundle();
};

// Gunzips, decodes as UTF-8 and parses the bytes as one JSON object. Throws
// std::runtime_error with the reason on any failure. Safe on any thread.
nlohmann::json decodeGzipJson(const QByteArray& bytes);

// Reads an asset through the sources and decodes it on Qt's global thread pool; none (and a
// log line "ContentI18n: no <path> (<error>)") when it cannot.
QFuture<JsonRef> readGzipJson(const QString& assetPath);

class ContentI18n : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString lang READ lang NOTIFY changed)
  Q_PROPERTY(int loadCount READ loadCount NOTIFY changed)
 public:
  static ContentI18n& instance();
  static ContentI18n* create(QQmlEngine*, QJSEngine*);

  // Switches the tables to an option code ("de", "pt-br", "zh-hant"); "en" empties them.
  // Completes when the tables are in place (or left empty); counts and notifies once.
  QFuture<void> load(const QString& code);
  // The animal content is in use: merge the animal texts of the language now and at every
  // later switch.
  QFuture<void> ensureAnimalTexts();
  QFuture<void> loadAnimalTexts();

  // The display name of a content item by its term key ("muscle:deltoid"), else by its
  // English text's key, else the English text.
  Q_INVOKABLE QString name(const QString& termKey, const QString& english) const;
  // A content text in the current language, else the text itself.
  Q_INVOKABLE QString translateText(const QString& english) const;
  // Whether the loaded tables carry a translation of this English text (never in English).
  bool hasTranslation(const QString& english) const;
  // The alternative names and search words of an item in the current language.
  Q_INVOKABLE QStringList searchNames(const QString& termKey) const;
  // The key of an English text: the first 12 hex digits of its SHA-1.
  static QString textKey(const QString& english);
  // Whether content shows translated: the language is not English and its table gave names
  // or texts. Only then may a content-source line say that its content was translated.
  bool translated() const { return lang_ != QLatin1String("en") && (!names_.isEmpty() || !text_.isEmpty()); }
  // A content-source line followed, after a space, by the note that the content was
  // translated by machine (the catalog's text) when `translated()`; else the line alone.
  Q_INVOKABLE QString withTranslationNote(const QString& line, const QString& note) const {
    return translated() ? line + QLatin1Char(' ') + note : line;
  }

  const QString& lang() const { return lang_; }
  int loadCount() const { return loadCount_; }
  const QHash<QString, QString>& names() const { return names_; }
  const QHash<QString, QStringList>& search() const { return search_; }
  const QHash<QString, QString>& texts() const { return text_; }
  bool animalsWanted() const { return animalsWanted_; }
  const std::optional<QString>& animalTextsLang() const { return animalTextsLang_; }

  static QString tablePath(const QString& code);
  static QString animalTablePath(const QString& code);

  static const ContentSources& sources();
  static void setSources(ContentSources sources);
  // Back to English with empty tables and the bundle's sources (tests).
  void reset();

 signals:
  void changed();

 private:
  ContentI18n() = default;
  void fill(const nlohmann::json& table);
  void mergeTexts(const nlohmann::json& table);
  void bump();

  QString lang_ = QStringLiteral("en");
  int loadCount_ = 0;
  QHash<QString, QString> names_;
  QHash<QString, QStringList> search_;
  QHash<QString, QString> text_;
  bool animalsWanted_ = false;
  std::optional<QString> animalTextsLang_;
};

}  // namespace veltrisa
