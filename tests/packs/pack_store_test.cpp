// The pack store over a real HTTP server: asset resolution, the wanted set, jobs shared by
// callers, retries, free space, the background batch, removal and the unavailable store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <random>

#include "pack_fixture.h"

using namespace veltrisa;
using namespace veltrisa::testing;

namespace {

// Every test gets fresh members. Calling makeStore() a second time within a test keeps the data
// folder and the preferences, which is how a restart of the app is played.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackServer::available()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps)";
    // Plenty of room, so that the space check passes unless a test lowers the figure.
    host.free = 100'000'000'000;
  }
  // A store over the published packs, its folder under `data`.
  std::unique_ptr<PackStore> makeStore(std::vector<PackEntry> packs, QSet<QString> bundled = {}) {
    auto store = std::make_unique<PackStore>();
    auto* dir = new PackDirectory(data.path(), store.get());
    // EXPECT, because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(waitFor(dir->prepare()));
    store->setUp(manifestOf(std::move(packs)), std::move(bundled), dir, prefs);
    // Two delays allow three attempts in all, the first and one after each delay; RetriesByKind
    // counts on that.
    store->setRetryDelays({10, 40});
    return store;
  }
  HostChannel host;
  QTemporaryDir data;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefs = std::make_shared<prefs::MemoryPreferenceStore>();
};

TEST_F(Store, AssetsResolveToTheBundleOrTheInstalledFile) {
  PackServer server;
  const PackFile overlay = server.publish("assets/model/trunk_attach.glb", sampleBytes(50'000, 1));
  const PackFile shipped = server.publish("assets/model/upper_limb_attach.glb", sampleBytes(1000, 2));
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("attach.male", PackKind::attach, {overlay, shipped})}, {"assets/model/trunk.glb", shipped.path});
  // Before the download a bundled asset and a missing one both answer with their own path, so
  // assetUri() does not tell whether a file is there. hasAsset() does.
  EXPECT_EQ(store->assetUri("assets/model/trunk.glb"), "assets/model/trunk.glb");
  EXPECT_EQ(store->assetUri(overlay.path), overlay.path);
  EXPECT_FALSE(store->hasAsset(overlay.path));
  EXPECT_TRUE(store->hasAsset(shipped.path));
  EXPECT_TRUE(store->hasAsset("assets/model/nowhere.glb")) << "no pack lists it: the bundle's business";
  EXPECT_FALSE(store->isPackReady("attach.male"));
  EXPECT_EQ(store->bytesNeeded({"attach.male"}), overlay.gz) << "bundled files need nothing";
  EXPECT_TRUE(store->isPackReady("animal.unicorn")) << "an unknown id is ready";
  EXPECT_TRUE(store->missingPacks({"animal.unicorn"}).empty());
  EXPECT_FALSE(finishAndError(store->download("animal.unicorn")));

  ASSERT_FALSE(finishAndError(store->download("attach.male")));
  // An installed file is named by its content hash and keeps the extension of the asset path.
  const QString local = data.path() + "/packs/" + overlay.sha256 + ".glb";
  EXPECT_EQ(store->assetUri(overlay.path), QUrl::fromLocalFile(local).toString());
  EXPECT_EQ(store->localPathOf(overlay.path), local);
  EXPECT_EQ(store->localPathOf(shipped.path), std::nullopt);
  EXPECT_EQ(store->readAssetBytes(overlay.path), sampleBytes(50'000, 1));
  // Unpacked bytes are counted, and the bundled file of 1000 bytes is left out.
  EXPECT_EQ(store->installedBytes(), 50'000);
  EXPECT_EQ(store->wanted(), QStringList{"attach.male"});
  // A direct download also makes the pack wanted. The stored text is compared as a whole, so key
  // order and spacing count here.
  EXPECT_EQ(prefs->getString("packs.v1"), R"({"wanted":["attach.male"],"cellular":false})");
}

TEST_F(Store, TheWantedSetIsReadByItsRules) {
  const std::vector<PackEntry> packs = {entry("animal.dog", PackKind::animal, {}), entry("female", PackKind::female, {}),
                                        entry("animal.cat", PackKind::animal, {})};
  // Damaged text keeps what came before the damage. With ["animal.dog",3,"female"] the dog stays,
  // the 3 drops the female pack behind it, and cellular falls back to false although the text says
  // true. A null list counts as absent and an unknown id is only skipped, so in those two cases
  // cellular is still read.
  const std::vector<std::tuple<const char*, const char*, QStringList, bool>> cases = {
      {"known and unknown ids", R"({"wanted":["animal.dog","animal.lynx"],"cellular":true})", {"animal.dog"}, true},
      {"an array", R"(["animal.dog"])", {}, false},
      {"no JSON", "{", {}, false},
      {"null wanted", R"({"wanted":null,"cellular":true})", {}, true},
      {"a number among the ids", R"({"wanted":["animal.dog",3,"female"],"cellular":true})", {"animal.dog"}, false},
      {"cellular as text", R"({"wanted":["female"],"cellular":"yes"})", {"female"}, false},
  };
  for (const auto& [what, text, wanted, cellular] : cases) {
    prefs->setString("packs.v1", text);
    auto store = makeStore(packs);
    EXPECT_EQ(store->wanted(), wanted) << what;
    EXPECT_EQ(store->cellular(), cellular) << what;
  }
  prefs->remove("packs.v1");
  auto store = makeStore(packs);
  ASSERT_TRUE(waitFor(store->requestPacks({"female", "animal.cat"})));  // both have no files: already ready
  EXPECT_TRUE(store->wanted().isEmpty());
  store->setCellular(true);
  // Changing the setting writes the whole record, with the empty wanted list in it.
  EXPECT_EQ(prefs->getString("packs.v1"), R"({"wanted":[],"cellular":true})");
}

TEST_F(Store, CallersShareOneJobAndProgressCountsCompressedBytes) {
  // The limit stretches the download, so that the second caller and the progress listener meet a
  // job that is still running.
  PackServer server("limit_rate 2m;");
  const PackFile a = server.publish("assets/animals/dog_skeletal.glb", sampleBytes(400'000, 3));
  const PackFile b = server.publish("assets/animals/dog_visceral.glb", sampleBytes(300'000, 4));
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("animal.dog", PackKind::animal, {a, b})});
  QSignalSpy changes(store.get(), &PackStore::changed);
  QFuture<void> first = store->download("animal.dog");
  // No event loop has run since download(), so the job has to exist as soon as that call returns.
  PackDownloadJob* job = store->jobFor("animal.dog");
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->bytes(), a.gz + b.gz);
  QFuture<void> second = store->download("animal.dog");
  EXPECT_EQ(store->jobFor("animal.dog"), job) << "the second caller joins";
  std::vector<qint64> seen;
  // Progress is collected while the job lives, because jobFor() answers null once it is done.
  QObject::connect(job, &PackDownloadJob::receivedChanged, [&] { seen.push_back(job->received()); });
  ASSERT_FALSE(finishAndError(first));
  ASSERT_FALSE(finishAndError(second));
  EXPECT_EQ(store->jobFor("animal.dog"), nullptr);
  EXPECT_TRUE(store->isPackReady("animal.dog"));
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Progress ends at the sum of both compressed sizes, the same figure as bytes(), and not at the
  // 700,000 unpacked bytes.
  EXPECT_EQ(seen.back(), a.gz + b.gz);
  EXPECT_EQ(server.requests().size(), 2) << "each file was fetched once";
  EXPECT_GE(changes.count(), 2) << "the job's start and end notify";
}

TEST_F(Store, TooLittleSpaceFailsBeforeAnyByte) {
  PackServer server;
  PackFile big = server.publish("assets/model/female.glb", sampleBytes(1000, 5));
  // Only the record claims 20,000,000 bytes; the served file still unpacks to 1000.
  big.size = 20'000'000;
  ASSERT_TRUE(server.start());
  host.free = 60'000'000;
  auto store = makeStore({entry("female", PackKind::female, {big})});
  const auto error = finishAndError(store->download("female"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::noSpace);
  // The need is 50,000,000 above the unpacked size in the record: 20,000,000 + 50,000,000 =
  // 70,000,000, which is more than the 60,000,000 free.
  EXPECT_EQ(error->message, "70000000 bytes needed, 60000000 free");
  EXPECT_TRUE(server.requests().isEmpty());
  host.free.reset();  // unknown space is not checked
  // Without a figure for free space the download goes ahead, and the 1000 unpacked bytes then fail
  // against the record.
  EXPECT_EQ(finishAndError(store->download("female"))->kind, PackErrorKind::checksum) << "the served file is not that big";
}

TEST_F(Store, RetriesByKind) {
  PackServer server;
  const PackFile good = server.publish("a/good.glb", sampleBytes(20'000, 6));
  // The copy keeps the hash of the good file, so its folder exists on the server but the name in
  // it does not, and nginx answers with an error status.
  PackFile missing = good;
  missing.path = "a/missing.glb";
  // The served bytes are valid gzip, but their content does not have this hash, so the failure
  // shows only after a complete transfer.
  PackFile wrong = good;
  wrong.sha256 = QString(64, 'a');
  server.publishRaw(wrong, gzip(sampleBytes(20'000, 6)));
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("detail.a", PackKind::detail, {missing}), entry("detail.b", PackKind::detail, {wrong})});
  auto error = finishAndError(store->download("detail.a"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::http);
  EXPECT_EQ(server.requests().size(), 3) << "http is tried three times in all";
  error = finishAndError(store->download("detail.b"));
  EXPECT_EQ(error->kind, PackErrorKind::checksum);
  // The log runs on across both downloads: three requests from before plus two make five.
  EXPECT_EQ(server.requests().size(), 5) << "a checksum failure is tried twice";
  server.stop();
  // Nothing listens on the port now, so no HTTP status comes back and the kind is offline instead
  // of http.
  error = finishAndError(store->download("detail.b"));
  EXPECT_EQ(error->kind, PackErrorKind::offline) << "offline is not retried";
}

TEST_F(Store, CancelDuringTheWaitBeforeARetryEndsTheJob) {
  PackServer server;
  PackFile missing = server.publish("a/x.glb", sampleBytes(1000, 7));
  // Renamed after publishing, so the request fails and the job goes on to wait for a retry.
  missing.path = "a/nothing-here.glb";
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("detail.x", PackKind::detail, {missing})});
  // Longer than the fixture's delays, so that the cancel below falls inside the first wait.
  store->setRetryDelays({400, 400});
  QFuture<void> f = store->download("detail.x");
  ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
  // The log line shows only that the server has answered; the pause gives the job time to handle
  // the answer and begin its wait.
  QTest::qWait(50);
  store->cancel("detail.x");
  const auto error = finishAndError(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::cancelled);
  // Together with the 50 before the cancel this passes the delay of 400, so a retry that was still
  // pending would show up as a second request.
  QTest::qWait(500);
  EXPECT_EQ(server.requests().size(), 1) << "no attempt after the cancel";
  EXPECT_TRUE(store->wanted().isEmpty()) << "a cancel takes the pack out of the wanted set";
}

TEST_F(Store, ADownloadCutByARestartResumesInTheNextStore) {
  // Slow enough that the store can be destroyed with part of the file received and the rest still
  // to come.
  PackServer server("limit_rate 500k;");
  const QByteArray content = sampleBytes(1'500'000, 8);
  const PackFile f = server.publish("assets/model/detail_heart.glb", content);
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("detail.heart", PackKind::detail, {f})});
  QFuture<void> running = store->download("detail.heart");
  // The job is looked up on every round and checked for null before it is read.
  ASSERT_TRUE(waitUntil([&] { return store->jobFor("detail.heart") && store->jobFor("detail.heart")->received() > 200'000; }));
  store.reset();  // the app quits mid-download
  // Destroying the store must still finish the caller's future, or whoever waits on it would hang.
  ASSERT_TRUE(waitFor(running));
  // Measured after the first store is gone, when nothing more is appended, so this is the exact
  // offset at which the next store has to continue.
  const qint64 kept = QFileInfo(data.path() + "/packs/" + f.localName() + ".gz.part").size();
  EXPECT_GT(kept, 0);
  // Same data folder and same preferences: the partial file and the wanted set are all that the
  // new store has to go on.
  store = makeStore({entry("detail.heart", PackKind::detail, {f})});
  EXPECT_EQ(store->wanted(), QStringList{"detail.heart"}) << "the wanted set outlives the run";
  ASSERT_TRUE(waitFor(store->resumeWanted(), 20000));
  EXPECT_TRUE(store->isPackReady("detail.heart"));
  // The cut request is logged when the server notices it, so look at every line.
  const QStringList requests = server.requests();
  // Status 206 with an open range from the kept size proves a resume: with 230000 bytes kept the
  // line begins "206 bytes=230000-". A download from the start would have no such range.
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                          [&](const QString& r) { return r.startsWith(QString("206 bytes=%1-").arg(kept)); }))
      << requests.join(" | ").toStdString();
  // The old part and the new rest must join into exactly the published content.
  EXPECT_EQ(store->readAssetBytes(f.path), content);
}

TEST_F(Store, TheBackgroundBatchHoldsBigPacksBackOnMobileData) {
  PackServer server;
  // Incompressible content, so that compressed sizes land on either side of the limit.
  auto noise = [](qint64 n, quint32 seed) {
    // Random bytes do not shrink under gzip, so the compressed sizes stay close to 1,000,000 and
    // 2,100,000.
    std::mt19937 rng(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (auto& c : out) c = char(rng());
    return out;
  };
  const PackFile small = server.publish("a/small.glb", noise(1'000'000, 9));
  const PackFile large = server.publish("a/large.glb", noise(2'100'000, 10));
  ASSERT_TRUE(server.start());
  // These two checks guard the test's own premise: if the limit moves past either file, they fail
  // here and not in a puzzling way further down.
  ASSERT_LE(small.gz, PackStore::kBackgroundLimit);
  ASSERT_GT(large.gz, PackStore::kBackgroundLimit);
  // No cellular key, so mobile data is not allowed until setCellular() below.
  prefs->setString("packs.v1", R"({"wanted":["animal.cat","animal.horse"]})");
  auto store = makeStore({entry("animal.cat", PackKind::animal, {small}), entry("animal.horse", PackKind::animal, {large})});
  host.expensive = true;
  QSignalSpy batches(store.get(), &PackStore::batchChanged);
  qint64 lastTotal = 0;
  QObject::connect(store.get(), &PackStore::batchChanged, [&] {
    // The progress object is null again once the batch is over, so the total is noted while it
    // exists.
    if (store->batchProgress()) lastTotal = store->batchProgress()->total();
  });
  // The pass finishes although the big pack was held back; waiting for permission does not keep
  // the future open.
  ASSERT_TRUE(waitFor(store->resumeWanted(), 20000));
  EXPECT_TRUE(store->isPackReady("animal.cat"));
  EXPECT_FALSE(store->isPackReady("animal.horse"));
  EXPECT_EQ(store->waitingPacks(), QStringList{"animal.horse"});
  // The total covers only what this pass fetches, without the pack that waits.
  EXPECT_EQ(lastTotal, small.gz);
  EXPECT_EQ(store->batchProgress(), nullptr);
  // Allowing mobile data starts a pass at once.
  store->setCellular(true);
  ASSERT_TRUE(waitUntil([&] { return store->isPackReady("animal.horse"); }, 20000));
  // The pack can be ready before the batch has closed, so the end of the batch is awaited
  // separately.
  ASSERT_TRUE(waitUntil([&] { return store->batchProgress() == nullptr; }));
  EXPECT_TRUE(store->waitingPacks().isEmpty());
}

TEST_F(Store, AResumeDuringABatchRunsOneMorePassAndOfflineEndsIt) {
  // Keeps the first pass busy while the second request comes in.
  PackServer server("limit_rate 1m;");
  const PackFile a = server.publish("a/1.glb", sampleBytes(600'000, 11));
  const PackFile b = server.publish("a/2.glb", sampleBytes(600'000, 12));
  ASSERT_TRUE(server.start());
  prefs->setString("packs.v1", R"({"wanted":["detail.one"]})");
  auto store = makeStore({entry("detail.one", PackKind::detail, {a}), entry("detail.two", PackKind::detail, {b})});
  QFuture<void> firstPass = store->resumeWanted();
  ASSERT_TRUE(waitUntil([&] { return store->batchProgress() != nullptr; }));
  QFuture<void> secondPass = store->requestPacks({"detail.two"});  // wanted now, fetched by a second pass
  ASSERT_TRUE(waitFor(firstPass, 20000));
  EXPECT_TRUE(store->isPackReady("detail.one"));
  // The second caller's future belongs to the later pass, so the end of the first pass must not
  // finish it.
  EXPECT_FALSE(secondPass.isFinished());
  ASSERT_TRUE(waitFor(secondPass, 20000));
  EXPECT_TRUE(store->isPackReady("detail.two"));

  store->remove("detail.one");
  store->remove("detail.two");
  // Removing took both packs out of the wanted set; asking again puts them back, so that the
  // offline pass has something to fetch.
  store->requestPacks({"detail.one", "detail.two"});
  // nginx is still running, so it is the host's answer that ends the pass, not a failed
  // connection.
  host.online = false;
  QFuture<void> offline = store->resumeWanted();
  // Being offline still finishes the future; the pack just stays missing.
  ASSERT_TRUE(waitFor(offline));
  EXPECT_EQ(store->batchProgress(), nullptr);
  EXPECT_FALSE(store->isPackReady("detail.one"));
}

TEST_F(Store, RemovingAPackKeepsFilesAnotherInstalledPackShares) {
  PackServer server;
  const QByteArray shared = sampleBytes(80'000, 13);
  const PackFile own = server.publish("assets/animals/dog_skeletal.glb", sampleBytes(40'000, 14));
  const PackFile dogShared = server.publish("assets/animals/dog_shared.glb", shared);
  // The copied record has the same hash, and since installed files are named by hash, both packs
  // point at one file on disk.
  PackFile catShared = dogShared;
  catShared.path = "assets/animals/cat_shared.glb";  // the same content under another name
  const PackFile bundledFile = server.publish("assets/animals/common.glb", sampleBytes(100, 15));
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("animal.dog", PackKind::animal, {own, dogShared, bundledFile}),
                          entry("animal.cat", PackKind::animal, {catShared})},
                         {bundledFile.path});
  ASSERT_FALSE(finishAndError(store->download("animal.dog")));
  ASSERT_FALSE(finishAndError(store->download("animal.cat")));
  // The dog pack's own file and the shared one make two requests. The bundled file is never asked
  // for, and the cat pack finds its file already installed.
  EXPECT_EQ(server.requests().size(), 2) << "the shared file was fetched once";
  EXPECT_EQ(store->installedBytes(), 40'000 + 80'000) << "a shared file counts once";
  store->remove("animal.dog");
  EXPECT_FALSE(store->isPackReady("animal.dog"));
  EXPECT_TRUE(store->isPackReady("animal.cat"));
  EXPECT_EQ(store->readAssetBytes(catShared.path), shared) << "the cat's file is still there";
  EXPECT_FALSE(QFileInfo::exists(data.path() + "/packs/" + own.localName()));
  EXPECT_TRUE(store->hasAsset(bundledFile.path));
  // 120,000 less the dog's own 40,000; the shared 80,000 stay for the cat.
  EXPECT_EQ(store->installedBytes(), 80'000);
  EXPECT_TRUE(store->wanted() == QStringList{"animal.cat"});
}

TEST_F(Store, RemovingAPackWhileItDownloadsCancelsAndDeletes) {
  // Slow enough that remove() below meets a running job.
  PackServer server("limit_rate 300k;");
  const PackFile f = server.publish("a/slow.glb", sampleBytes(1'000'000, 16));
  ASSERT_TRUE(server.start());
  auto store = makeStore({entry("detail.slow", PackKind::detail, {f})});
  QFuture<void> running = store->download("detail.slow");
  ASSERT_TRUE(waitUntil([&] { return store->jobFor("detail.slow") && store->jobFor("detail.slow")->received() > 50'000; }));
  store->remove("detail.slow");
  // remove() ends the running job as a cancel, so a caller waiting on the download gets an error
  // and not a success for a pack that is gone.
  EXPECT_EQ(finishAndError(running)->kind, PackErrorKind::cancelled);
  // The pattern matches the installed file as well as the unfinished .gz.part, and neither may
  // stay.
  const QStringList left = QDir(data.path() + "/packs").entryList({f.sha256 + "*"}, QDir::Files);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
  EXPECT_FALSE(store->isPackReady("detail.slow"));
}

TEST_F(Store, AnUnavailableStoreKeepsTheBundleAndReadiesNoPack) {
  PackStore store;
  const PackFile f{"assets/model/trunk_attach.glb", 10, QString(64, 'a'), 10, "http://127.0.0.1:9/"};
  store.setUnavailable("manifest: not JSON", {"assets/model/trunk.glb"});
  EXPECT_FALSE(store.available());
  EXPECT_TRUE(store.hasAsset("assets/model/trunk.glb"));
  EXPECT_FALSE(store.hasAsset(f.path)) << "a file that is not in the bundle is not there";
  // A working store calls an unknown id ready; without a manifest the same question has to be
  // answered with no.
  EXPECT_FALSE(store.isPackReady("attach.male"));
  EXPECT_FALSE(store.isPackBuiltIn("attach.male"));
  const auto error = finishAndError(store.download("attach.male"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::offline);
  // With no pack to fetch, the future must still finish, so that a caller at startup is not left
  // waiting.
  EXPECT_TRUE(waitFor(store.resumeWanted()));
  // With a manifest but no packs folder, bundled pack files still count.
  store.setUnavailable("no packs folder", {f.path}, manifestOf({entry("attach.male", PackKind::attach, {f})}));
  EXPECT_TRUE(store.isPackReady("attach.male"));
  EXPECT_TRUE(store.isPackBuiltIn("attach.male"));
}

}  // namespace
