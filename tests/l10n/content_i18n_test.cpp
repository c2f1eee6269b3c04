// The content-translation tables: loading, applying, stale results and broken files.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"
#include <zlib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <map>
#include <memory>
#include <vector>

#include "app/shell/content_i18n.h"
#include "platform/log/log.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

// Compresses in a single call: deflateBound gives a size that is large enough for the whole
// output, so one deflate with Z_FINISH completes the stream.
QByteArray gzipped(const QByteArray& raw) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer in place of its
  // own wrapper.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(static_cast<int>(deflateBound(&z, raw.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  z.avail_in = raw.size();
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = out.size();
  deflate(&z, Z_FINISH);
  // avail_out is the part left unused: of a buffer of 60 bytes with 15 left, 45 are kept.
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// A file that cannot be opened gives empty bytes and no error, which is why SetUp checks for them.
QByteArray fixture(const QString& name) {
  QFile f(QStringLiteral(VELTRISA_FIXTURES "/l10n/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Table files by asset path; a held path answers only when the test releases it.
struct FakeFiles {
  std::map<QString, QByteArray> files;
  // Keyed by the path followed by the number of the read, counted from 1 over all paths. If the
  // second read of a test is the French table, its key is that path with 2 at the end.
  std::map<QString, std::shared_ptr<QPromise<std::optional<QByteArray>>>> held;
  QStringList holdPaths;
  // Holds every path asked for, in order and also when there is no such file; its size numbers the
  // held reads.
  QStringList reads;
  // One promise for each download asked for. Finishing it delivers no file, so a test has to put
  // the pack's table into files itself.
  std::vector<std::shared_ptr<QPromise<void>>> downloads;

  // The functions returned keep a pointer to this object, so it must stay alive and in place for
  // as long as ContentI18n may call them.
  ContentSources sources() {
    ContentSources s;
    s.readAssetBytes = [this](const QString& path) {
      reads.append(path);
      std::optional<QByteArray> bytes;
      // An unknown path leaves nullopt, which differs from a file that exists but is empty.
      if (auto it = files.find(path); it != files.end()) bytes = it->second;
      if (!holdPaths.contains(path)) return QtFuture::makeReadyFuture(bytes);
      auto p = std::make_shared<QPromise<std::optional<QByteArray>>>();
      p->start();
      held[path + QString::number(reads.size())] = p;
      QFuture<std::optional<QByteArray>> f = p->future();
      // The bytes are decided now; the answer waits for release().
      pendingBytes[p.get()] = bytes;
      return f;
    };
    s.hasAsset = [this](const QString& path) { return files.count(path) > 0; };
    s.packOfAsset = [](const QString& path) -> std::optional<QString> {
      if (path.contains(QStringLiteral("animals_"))) return QStringLiteral("animaltext");
      return std::nullopt;
    };
    s.download = [this](const QString&) {
      downloads.push_back(std::make_shared<QPromise<void>>());
      downloads.back()->start();
      return downloads.back()->future();
    };
    return s;
  }
  // A key that was never held makes at() throw. The result has to go in before finish(), because a
  // finished promise takes no more results.
  void release(const QString& pathWithRead) {
    auto p = held.at(pathWithRead);
    p->addResult(pendingBytes[p.get()]);
    p->finish();
  }
  // Keyed by the promise's address, which stays unique because held keeps each promise alive.
  std::map<void*, std::optional<QByteArray>> pendingBytes;
};

class ContentI18nTest : public ::testing::Test {
 protected:
  // ContentI18n is one instance for the whole process, so it is reset before and after each test;
  // otherwise a language loaded by one test would carry over into the next.
  void SetUp() override {
    ContentI18n::instance().reset();
    fake.files[ContentI18n::tablePath(QStringLiteral("de"))] = fixture(QStringLiteral("de.json.gz"));
    fake.files[ContentI18n::tablePath(QStringLiteral("fr"))] = fixture(QStringLiteral("fr.json.gz"));
    ASSERT_FALSE(fake.files.begin()->second.isEmpty());
    ContentI18n::setSources(fake.sources());
    log::setSink([this](const QString& l) { logged.append(l); });
  }
  void TearDown() override {
    // The sink writes into logged through this, so it has to be removed before the fixture is
    // destroyed.
    log::setSink({});
    ContentI18n::instance().reset();
  }
  // ASSERT_TRUE leaves only this helper. When waitFor returns false the failure is recorded and
  // the calling test goes on.
  void run(QFuture<void> f) { ASSERT_TRUE(veltrisa::testing::waitFor(f)); }

  FakeFiles fake;
  QStringList logged;
  ContentI18n& i18n = ContentI18n::instance();
};

}  // namespace

TEST_F(ContentI18nTest, EnglishAtStartCostsNothing) {
  QSignalSpy spy(&i18n, &ContentI18n::changed);
  QFuture<void> f = i18n.load(QStringLiteral("en"));
  // No event loop runs between the call and this check, so the future has to be finished on
  // return.
  EXPECT_TRUE(f.isFinished());
  EXPECT_EQ(i18n.loadCount(), 0);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(fake.reads.isEmpty());
}

TEST_F(ContentI18nTest, ATableIsLoadedAndApplied) {
  QSignalSpy spy(&i18n, &ContentI18n::changed);
  run(i18n.load(QStringLiteral("de")));
  EXPECT_EQ(i18n.loadCount(), 1);
  EXPECT_EQ(spy.count(), 1);
  // By term key, with the first letter raised; by the English text's key; else English.
  EXPECT_EQ(i18n.name(QStringLiteral("muscle:deltoid"), QStringLiteral("Deltoid")), QStringLiteral("Deltamuskel"));
  EXPECT_EQ(i18n.name(QStringLiteral("muscle:unknown"), QStringLiteral("Upper arm muscle")),
            QStringLiteral("Oberarmmuskel"));
  EXPECT_EQ(i18n.name(QStringLiteral("muscle:unknown"), QStringLiteral("Teres major")), QStringLiteral("Teres major"));
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QStringLiteral("Schulter"));
  EXPECT_EQ(i18n.translateText(QStringLiteral("Knee")), QStringLiteral("Knee"));
  EXPECT_EQ(i18n.translateText(QString()), QString());
  EXPECT_EQ(i18n.searchNames(QStringLiteral("muscle:deltoid")),
            (QStringList{QStringLiteral("Deltoideus"), QStringLiteral("Schultermuskel")}));

  // Back to English: the tables empty, and it counts as a load.
  run(i18n.load(QStringLiteral("en")));
  EXPECT_EQ(i18n.loadCount(), 2);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(i18n.names().isEmpty() && i18n.search().isEmpty() && i18n.texts().isEmpty());
  EXPECT_EQ(i18n.name(QStringLiteral("muscle:deltoid"), QStringLiteral("Deltoid")), QStringLiteral("Deltoid"));
}

TEST_F(ContentI18nTest, ATableWithoutSearchWordsFillsTheRest) {
  run(i18n.load(QStringLiteral("fr")));
  EXPECT_TRUE(i18n.search().isEmpty());
  EXPECT_EQ(i18n.names().size(), 1);
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QString::fromUtf8("Épaule"));
}

// The two loads overlap and are answered in reverse order. German is read 1 and French read 2,
// hence the digits added to the paths. The late German answer must still finish its future but
// must not touch the French tables.
TEST_F(ContentI18nTest, AStaleResultIsDropped) {
  fake.holdPaths = {ContentI18n::tablePath(QStringLiteral("de")), ContentI18n::tablePath(QStringLiteral("fr"))};
  QFuture<void> german = i18n.load(QStringLiteral("de"));
  QFuture<void> french = i18n.load(QStringLiteral("fr"));
  // lang() follows the request at once, before any table has arrived.
  EXPECT_EQ(i18n.lang(), QStringLiteral("fr"));
  fake.release(ContentI18n::tablePath(QStringLiteral("fr")) + QStringLiteral("2"));
  run(french);
  fake.release(ContentI18n::tablePath(QStringLiteral("de")) + QStringLiteral("1"));
  run(german);
  EXPECT_EQ(i18n.loadCount(), 2) << "each load counts once";
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QString::fromUtf8("Épaule"));
  EXPECT_FALSE(i18n.names().contains(QStringLiteral("bone:femur"))) << "the German names were dropped";
}

// While the language is not loaded yet, a second request is not joined to the first: both read the
// file and both count. The tables hold two names and two texts afterwards, as after a single load.
TEST_F(ContentI18nTest, TheSameLanguageTwiceBeforeTheFirstReadFinishes) {
  fake.holdPaths = {ContentI18n::tablePath(QStringLiteral("de"))};
  QFuture<void> first = i18n.load(QStringLiteral("de"));
  QFuture<void> second = i18n.load(QStringLiteral("de"));
  EXPECT_EQ(fake.reads.size(), 2);
  fake.release(ContentI18n::tablePath(QStringLiteral("de")) + QStringLiteral("1"));
  fake.release(ContentI18n::tablePath(QStringLiteral("de")) + QStringLiteral("2"));
  run(first);
  run(second);
  EXPECT_EQ(i18n.loadCount(), 2);
  EXPECT_EQ(i18n.names().size(), 2);
  EXPECT_EQ(i18n.texts().size(), 2);
}

// There is no file for sv, so the read answers nullopt. The switch still counts as a load and
// emits changed, which lets listeners go over to the English texts.
TEST_F(ContentI18nTest, AMissingTableSwitchesToEnglishTextsOnce) {
  QSignalSpy spy(&i18n, &ContentI18n::changed);
  run(i18n.load(QStringLiteral("sv")));
  EXPECT_EQ(i18n.lang(), QStringLiteral("sv"));
  EXPECT_EQ(i18n.loadCount(), 1);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(i18n.name(QStringLiteral("muscle:deltoid"), QStringLiteral("Deltoid")), QStringLiteral("Deltoid"));
  run(i18n.load(QStringLiteral("sv")));
  EXPECT_EQ(fake.reads.size(), 1) << "asking again for the loaded language reads nothing";
  EXPECT_EQ(i18n.loadCount(), 1);
}

// The cases break at different steps: unpacking, decoding, parsing and the shape of the top level.
// In each the future must still finish, the load count once and one line be logged.
TEST_F(ContentI18nTest, BrokenTablesAreLoggedAndLeaveEnglish) {
  const QByteArray good = fixture(QStringLiteral("de.json.gz"));
  // The bytes C3 28 are a lead byte without its continuation, and C0 AF writes a slash in two
  // bytes, which UTF-8 forbids. Both sit in otherwise correct JSON, so the decoding has to reject
  // them.
  const std::vector<std::pair<const char*, QByteArray>> cases{
      {"not gzip", QByteArray("{\"names\":{}}")},
      {"truncated", good.left(good.size() / 2)},
      {"bad UTF-8", gzipped(QByteArray("{\"names\":{\"muscle:x\":\"\xC3\x28\"}}"))},
      {"overlong UTF-8", gzipped(QByteArray("{\"text\":{\"a\":\"\xC0\xAF\"}}"))},
      {"bad JSON", gzipped(QByteArray("{\"names\": {"))},
      {"not an object", gzipped(QByteArray("[1, 2, 3]"))},
      {"empty", QByteArray()},
  };
  for (const auto& [what, bytes] : cases) {
    // Without the reset German would count as loaded after the first case, and load would not read
    // the next bytes.
    ContentI18n::instance().reset();
    fake.files[ContentI18n::tablePath(QStringLiteral("de"))] = bytes;
    ContentI18n::setSources(fake.sources());
    logged.clear();
    run(i18n.load(QStringLiteral("de")));
    EXPECT_EQ(i18n.loadCount(), 1) << what;
    EXPECT_TRUE(i18n.names().isEmpty() && i18n.texts().isEmpty()) << what;
    ASSERT_EQ(logged.size(), 1) << what;
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("ContentI18n: no assets/content/i18n/de.json.gz ("))) << what << ": "
                                                                                                        << logged[0].toStdString();
  }
}

// A wrong value costs only itself. The number 7 is dropped while Eins stays, the 3 falls out of
// the list for a:1 while x stays, and the null leaves texts empty.
TEST_F(ContentI18nTest, EntriesOfAnotherShapeAreSkipped) {
  fake.files[ContentI18n::tablePath(QStringLiteral("de"))] =
      gzipped(QByteArray(R"({"names":{"a:1":"Eins","a:2":7},"search":{"a:1":["x",3],"a:2":"y"},"text":{"k":null}})"));
  ContentI18n::setSources(fake.sources());
  run(i18n.load(QStringLiteral("de")));
  EXPECT_EQ(i18n.names().value(QStringLiteral("a:1")), QStringLiteral("Eins"));
  EXPECT_FALSE(i18n.names().contains(QStringLiteral("a:2")));
  EXPECT_EQ(i18n.searchNames(QStringLiteral("a:1")), QStringList{QStringLiteral("x")});
  EXPECT_TRUE(i18n.texts().isEmpty());
}

TEST_F(ContentI18nTest, AnimalTextsMergeAndFollowTheLanguage) {
  // English: no animal pack is read or downloaded.
  run(i18n.ensureAnimalTexts());
  EXPECT_TRUE(fake.reads.isEmpty());
  EXPECT_TRUE(fake.downloads.empty());

  // German with the pack missing: its download starts; a switch meanwhile drops its texts.
  run(i18n.load(QStringLiteral("de")));
  // After the one call to ensureAnimalTexts in English, loading German is enough to start the
  // download, and that load finishes while the download is still open.
  ASSERT_EQ(fake.downloads.size(), 1u);
  run(i18n.load(QStringLiteral("fr")));
  // The file is in place before the promise finishes, so a wrong read of the German pack would
  // succeed and show up in reads.
  fake.files[ContentI18n::animalTablePath(QStringLiteral("de"))] = fixture(QStringLiteral("animals_de.json.gz"));
  const int before = i18n.loadCount();
  const int readsBefore = fake.reads.size();
  fake.downloads[0]->finish();
  // There is no future to wait for, because nothing is supposed to happen; a few rounds of the
  // event loop give a queued continuation the chance to run.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(i18n.loadCount(), before);
  EXPECT_EQ(fake.reads.size(), readsBefore) << "the German pack is not read for French";
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QString::fromUtf8("Épaule"));

  // Back to German, now with the pack on the device: merged over the table's texts.
  run(i18n.load(QStringLiteral("de")));
  EXPECT_EQ(i18n.animalTextsLang(), QStringLiteral("de"));
  EXPECT_EQ(i18n.translateText(QStringLiteral("Withers")), QStringLiteral("Widerrist"));
  // Shoulder is in both tables and the animal text wins, while Upper arm muscle keeps the text of
  // the main table.
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QStringLiteral("Schulter (Tier)"));
  EXPECT_EQ(i18n.translateText(QStringLiteral("Upper arm muscle")), QStringLiteral("Oberarmmuskel"));
}

// Reads the real tables through ContentSources::bundle() in place of the fake. The empty log shows
// that nothing was reported as missing or broken.
TEST_F(ContentI18nTest, TheBundledGermanTableReads) {
  ContentI18n::setSources(ContentSources::bundle());
  run(i18n.load(QStringLiteral("de")));
  EXPECT_EQ(i18n.name(QStringLiteral("bone:scapula"), QStringLiteral("Scapula")), QStringLiteral("Schulterblatt"));
  EXPECT_EQ(i18n.translateText(QStringLiteral("Shoulder")), QStringLiteral("Schulter"));
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The text is hashed with its letter case, so Shoulder and shoulder have different keys. Any edit
// to an English text therefore changes its key, and the table needs an entry under the new one.
TEST(ContentTextKey, IsTwelveHexDigitsOfSha1) {
  const QString key = ContentI18n::textKey(QStringLiteral("Shoulder"));
  EXPECT_EQ(key.size(), 12);
  EXPECT_EQ(key, QString::fromLatin1(QCryptographicHash::hash("Shoulder", QCryptographicHash::Sha1).toHex().left(12)));
  EXPECT_NE(key, ContentI18n::textKey(QStringLiteral("shoulder")));
}
