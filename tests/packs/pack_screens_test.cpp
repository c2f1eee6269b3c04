// The download panel, gate, banner and packs page: their states over a real server, and
// the real QML components under the virtual display.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "app/content/animal_content.h"
#include "app/content/detail_catalog.h"
#include "app/packs/pack_download_banner_state.h"
#include "app/packs/pack_download_panel_state.h"
#include "app/packs/pack_gate_state.h"
#include "app/packs/pack_names.h"
#include "app/packs/pack_page_state.h"
#include "app/shell/language_settings.h"
#include "app/shell/theme.h"
#include "pack_fixture.h"

using namespace veltrisa;
using namespace veltrisa::testing;

namespace {

TEST(PackNames, ByteSizes) {
  // Units are decimal. Below a million the kilobytes are cut, with 1 KB as the least, so 999,999
  // gives 999 KB; from a million there is one rounded decimal, so 9,999,999 gives 10.0 MB; from
  // ten million there is none. Megabytes stay the largest unit.
  const std::vector<std::pair<qint64, const char*>> cases = {
      {0, "1 KB"},          {1'499, "1 KB"},        {999'999, "999 KB"},     {1'000'000, "1.0 MB"},
      {9'999'999, "10.0 MB"}, {10'000'000, "10 MB"}, {123'456'789, "123 MB"}, {1'200'000'000, "1200 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteSize(bytes), text) << bytes;
}

TEST(PackNames, DisplayAndBatchNames) {
  const PackEntry female{"female", PackKind::female, {}};
  const PackEntry dog{"animal.dog", PackKind::animal, {}};
  const PackEntry horse{"animal.horse", PackKind::animal, {}};
  const PackEntry texts{"animaltext.de", PackKind::animaltext, {}};
  const PackEntry arUpper{"ar.female_upper_limb", PackKind::ar, {}};
  const PackEntry arWhole{"ar.whole_body", PackKind::ar, {}};
  const PackEntry attachF{"attach.female", PackKind::attach, {}};
  const PackEntry detail{"detail.unknown", PackKind::detail, {}};
  EXPECT_EQ(packDisplayName(female), "Female body");
  EXPECT_EQ(packDisplayName(horse), "Horse") << "an unknown species is its id, capitalised";
  EXPECT_EQ(packDisplayName(texts), "Animal cards in Deutsch");
  EXPECT_EQ(packDisplayName(arUpper), "AR model: Upper limb · Female");
  EXPECT_EQ(packDisplayName(arWhole), "AR model: Whole body");
  EXPECT_EQ(packDisplayName(attachF), "Attachment maps (female body)");
  EXPECT_EQ(packDisplayName(detail), "unknown");
  // An empty batch has an empty name and a single pack keeps its own. An animal with a text pack
  // is called Animals, while a mixed batch takes the first pack's name and counts the others, so
  // the order given by the caller matters.
  EXPECT_EQ(packBatchNames({}), "");
  EXPECT_EQ(packBatchNames({&female}), "Female body");
  EXPECT_EQ(packBatchNames({&dog, &texts}), "Animals");
  EXPECT_EQ(packBatchNames({&female, &dog, &horse}), "Female body +2");
  EXPECT_EQ(packBatchNames({&texts}), "Animal cards in Deutsch");
}

// A store of three packs over the stand-in server, shared by the states and the QML.
class PackScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here with store still null, which is why TearDown checks it.
    if (!PackServer::available()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps)";
    // Plenty of room, so the space check stays out of the way until a test lowers the figure.
    host.free = 100'000'000'000;
    heart = server.publish("assets/model/detail_heart.glb", sampleBytes(300'000, 1));
    dog = server.publish("assets/animals/dog_skeletal.glb", sampleBytes(1'500'000, 2));
    overlay = server.publish("assets/model/trunk_attach.glb", sampleBytes(200'000, 3));
    ASSERT_TRUE(server.start());
    store = &PackStore::instance();
    dir = new PackDirectory(data.path(), store);
    ASSERT_TRUE(waitFor(dir->prepare()));
    prefs->remove("packs.v1");
    setUpStore();
  }
  // The store is one instance for the whole process, while the server, preferences and temporary
  // directory end with each test. Making it unavailable keeps it from working on with them.
  void TearDown() override {
    if (store) store->setUnavailable("test over", {});
  }
  // Can be called again within a test to swap the manifest. The three standing packs come first
  // and the extra ones after them, and the pack page's tests rely on that order.
  void setUpStore(std::vector<PackEntry> extra = {}) {
    std::vector<PackEntry> packs = {entry("attach.male", PackKind::attach, {overlay}),
                                    entry("detail.heart", PackKind::detail, {heart}),
                                    entry("animal.dog", PackKind::animal, {dog})};
    for (auto& e : extra) packs.push_back(std::move(e));
    store->setUp(manifestOf(std::move(packs)), {"assets/model/trunk.glb"}, dir, prefs);
    // Short delays, so that a download that fails and is retried doesn't hold up the test.
    store->setRetryDelays({10, 40});
  }
  HostChannel host;
  // The limit is per connection and per second: 1.5 MB sent at this rate takes over two seconds,
  // which leaves time to see progress or to cancel midway.
  PackServer server{"limit_rate 600k;"};
  QTemporaryDir data;
  std::shared_ptr<prefs::MemoryPreferenceStore> prefs = std::make_shared<prefs::MemoryPreferenceStore>();
  PackStore* store = nullptr;
  PackDirectory* dir = nullptr;
  PackFile heart, dog, overlay;
};

TEST_F(PackScreens, PanelPhasesFollowTheNetwork) {
  ASSERT_FALSE(finishAndError(store->download("detail.heart")));
  {
    PackDownloadPanelState panel;
    // The spy is attached before start(), so the signal is caught however soon it comes.
    QSignalSpy done(&panel, &PackDownloadPanelState::done);
    panel.setPackIds({"detail.heart"});
    panel.start();
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; })) << "everything is here: done after the network question";
  }
  host.online = false;
  PackDownloadPanelState panel;
  panel.setPackIds({"animal.dog", "attach.male"});
  panel.start();
  ASSERT_TRUE(waitUntil([&] { return panel.phase() == PackDownloadPhase::offline; }));
  EXPECT_EQ(panel.title(), "Dog, Attachment maps");
  // The amount shown is the sum of the gz sizes, which is what travels, and not the unpacked
  // sizes.
  EXPECT_EQ(panel.message(), "You're offline. Connect to download Dog, Attachment maps (" +
                                 formatByteSize(dog.gz + overlay.gz) + "); after that it works offline.");
  EXPECT_TRUE(panel.showTryAgain());
  EXPECT_FALSE(panel.showDownloadNow());
  EXPECT_EQ(panel.cancelText(), "Cancel");

  host.online = true;
  host.expensive = true;
  // A copy of the dog's record under a path and hash that were never published. Only its stated
  // size matters here, since the panel is cancelled before a download could finish.
  PackFile big = dog;
  big.path = "assets/animals/dog_big.glb";
  big.sha256 = QString(64, '9');
  big.gz = 25'000'000;
  setUpStore({entry("animal.big", PackKind::animal, {big})});
  PackDownloadPanelState asking;
  asking.setPackIds({"animal.big"});
  asking.start();
  ASSERT_TRUE(waitUntil([&] { return asking.phase() == PackDownloadPhase::askCellular; }));
  EXPECT_EQ(asking.message(), "You're on mobile data. Download Big (25 MB) now?");
  EXPECT_TRUE(asking.showDownloadNow());
  // The phase is checked with no wait in between: run() goes to downloading at once and doesn't
  // put the mobile data question again.
  asking.run();  // "Download now"
  EXPECT_EQ(asking.phase(), PackDownloadPhase::downloading);
  EXPECT_FALSE(store->cellular()) << "Download now stores no permission";
  asking.cancel();

  // Together with the 25 MB above, this brackets the limit for asking: exactly 20,000,000 bytes is
  // still fetched without a question.
  big.gz = 20'000'000;
  setUpStore({entry("animal.big", PackKind::animal, {big})});
  PackDownloadPanelState notAsking;
  notAsking.setPackIds({"animal.big"});
  notAsking.start();
  // Waits only for the end of the checking phase, whichever phase follows, so that an unwanted
  // question would be seen by the next check.
  ASSERT_TRUE(waitUntil([&] { return notAsking.phase() != PackDownloadPhase::checking; }));
  EXPECT_NE(notAsking.phase(), PackDownloadPhase::askCellular) << "20 MB download without asking";
  notAsking.cancel();
}

TEST_F(PackScreens, PanelDownloadsWithProgressAndReportsNoSpace) {
  // Ten million bytes is far more than the 300,000 of the close-up, and still it is refused: the
  // space check wants a reserve beyond the pack itself.
  host.free = 10'000'000;
  PackDownloadPanelState panel;
  panel.setPackIds({"detail.heart"});
  panel.start();
  ASSERT_TRUE(waitUntil([&] { return panel.phase() == PackDownloadPhase::noSpace; }));
  EXPECT_EQ(panel.message(), "Not enough free space on this device for heart (" + formatByteSize(heart.gz) + ").")
      << "the detail catalog is not loaded here, so the close-up's id stands";
  host.free = 100'000'000'000;
  QSignalSpy done(&panel, &PackDownloadPanelState::done);
  std::vector<double> fractions;
  QObject::connect(&panel, &PackDownloadPanelState::progressChanged, [&] { fractions.push_back(panel.fraction()); });
  // The same panel is started again after its error, so start() must work from the noSpace phase
  // as well as from a new panel.
  panel.start();  // "Try again"
  ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
  EXPECT_TRUE(store->isPackReady("detail.heart"));
  ASSERT_FALSE(fractions.empty());
  // The last progress report must be exactly full, so the bar doesn't stop short when the pack is
  // in.
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(PackScreens, PanelCancelStopsItsOwnJobButLeavesASharedOne) {
  PackDownloadPanelState alone;
  QSignalSpy cancelled(&alone, &PackDownloadPanelState::cancelled);
  alone.setPackIds({"animal.dog"});
  alone.start();
  // Waits for the first bytes, so the cancel meets a transfer under way and not a job still to
  // begin.
  ASSERT_TRUE(waitUntil([&] { return store->jobFor("animal.dog") && store->jobFor("animal.dog")->received() > 0; }));
  EXPECT_EQ(store->wanted(), QStringList{"animal.dog"});
  // The future is taken before the cancel, while the job can still be looked up; it then tells how
  // the job ended.
  QFuture<void> job = store->jobFor("animal.dog")->future();
  alone.cancel();
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_EQ(finishAndError(job)->kind, PackErrorKind::cancelled);
  EXPECT_TRUE(store->wanted().isEmpty()) << "cancelled and out of the wanted set";
  EXPECT_EQ(alone.phase(), PackDownloadPhase::downloading) << "no error phase after a cancel";

  // Two callers: the background batch and a panel share the job; the panel's cancel leaves it.
  QFuture<void> batch = store->requestPacks({"animal.dog"});
  ASSERT_TRUE(waitUntil([&] { return store->jobFor("animal.dog") != nullptr; }));
  PackDownloadPanelState second;
  // The panel joins the job that the batch began. Its cancel gives up only its own claim, so the
  // batch's future must still finish and the pack must be ready.
  second.setPackIds({"animal.dog"});
  second.start();
  ASSERT_TRUE(waitUntil([&] { return second.phase() == PackDownloadPhase::downloading; }));
  second.cancel();
  ASSERT_TRUE(waitFor(batch, 20000));
  EXPECT_TRUE(store->isPackReady("animal.dog")) << "the batch's download went on";
}

TEST_F(PackScreens, GateOpensWhenThePacksArriveAnotherWay) {
  PackGateState gate;
  gate.setPackIds({"detail.heart"});
  EXPECT_FALSE(gate.open());
  EXPECT_FALSE(gate.absent());
  EXPECT_EQ(gate.panelKey(), "detail.heart");
  QSignalSpy changes(&gate, &PackGateState::changed);
  ASSERT_TRUE(waitFor(store->requestPacks({"detail.heart"}), 20000));
  // The gate was given its ids once and nobody started a panel: it opens because it follows the
  // store, whoever asked for the pack.
  EXPECT_TRUE(gate.open());
  EXPECT_GT(changes.count(), 0);
  gate.setPackIds({"female"});
  EXPECT_FALSE(gate.open()) << "no female pack is made: the gate stays shut";
  EXPECT_TRUE(gate.absent());
  // With no packs to wait for, the gate is open.
  gate.setPackIds({});
  EXPECT_TRUE(gate.open());
  // The close-up was downloaded above, yet an unavailable store shuts the gate for it too. This is
  // kept apart from absent(), which is for a pack the manifest doesn't list.
  store->setUnavailable("manifest: not JSON", {});
  gate.setPackIds({"detail.heart"});
  EXPECT_FALSE(gate.open()) << "nothing opens onto files that are not there";
  EXPECT_FALSE(gate.absent()) << "the panel says why";
  PackDownloadPanelState panel;
  panel.setPackIds({"detail.heart"});
  panel.start();
  // Read straight after start(), without waiting: an unavailable store is known before any
  // question goes to the host.
  EXPECT_EQ(panel.phaseName(), "unavailable");
  EXPECT_EQ(panel.message(), "Downloads aren't available right now. Everything that comes with the app still works.");
  EXPECT_FALSE(panel.showTryAgain());
}

TEST_F(PackScreens, BannerFollowsTheBatchAndTheWaitingPacks) {
  PackDownloadBannerState banner;
  EXPECT_FALSE(banner.shown());
  QFuture<void> batch = store->requestPacks({"animal.dog", "detail.heart"});
  ASSERT_TRUE(waitUntil([&] { return banner.downloading(); }));
  // The batch's name follows the order of the request: the dog is first, and the close-up is the
  // one counted.
  EXPECT_EQ(banner.title(), "Downloading Dog +1 for offline use");
  // The received part keeps changing while the batch runs, so only the fixed total at the end is
  // compared.
  EXPECT_TRUE(banner.progressText().endsWith(" of " + formatByteSize(dog.gz + heart.gz)));
  ASSERT_TRUE(waitFor(batch, 20000));
  EXPECT_FALSE(banner.shown());
  host.expensive = true;
  PackFile big = dog;
  big.path = "assets/animals/horse.glb";
  big.sha256 = QString(64, '8');
  // Three megabytes is well under the size at which a panel asks, but a background batch waits for
  // Wi-Fi whatever its size.
  big.gz = 3'000'000;
  setUpStore({entry("animal.horse", PackKind::animal, {big})});
  // The future finishes though nothing was fetched: for requestPacks() on mobile data, being
  // finished doesn't mean the packs are here. They stay waiting, and the banner says so.
  ASSERT_TRUE(waitFor(store->requestPacks({"animal.horse"})));
  EXPECT_TRUE(banner.shown());
  EXPECT_FALSE(banner.downloading());
  EXPECT_EQ(banner.title(), "Horse will download on Wi-Fi (3.0 MB)");
}

TEST_F(PackScreens, PageListsRemovesAndDownloadsAll) {
  PackPageState page;
  // The rows are addressed by number below, so this order matters: row 2 is the dog throughout.
  EXPECT_EQ(page.visibleIds(), (QStringList{"attach.male", "detail.heart", "animal.dog"}));
  PackListModel* rows = page.packs();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->data(rows->index(0), PackListModel::SectionRole), "Bodies");
  EXPECT_EQ(rows->data(rows->index(1), PackListModel::SectionRole), "Detailed organs");
  EXPECT_EQ(rows->data(rows->index(2), PackListModel::SectionRole), "Animals");
  EXPECT_EQ(rows->data(rows->index(2), PackListModel::StatusRole), formatByteSize(dog.gz) + " · Not downloaded");
  EXPECT_EQ(rows->data(rows->index(2), PackListModel::ActionRole), "download");
  EXPECT_TRUE(page.showDownloadAll());
  EXPECT_EQ(page.downloadAllText(), "Download all · " + formatByteSize(dog.gz + heart.gz + overlay.gz));

  // Offline: a tap on Download says so and fetches nothing.
  host.online = false;
  page.downloadOne("animal.dog");
  ASSERT_TRUE(waitUntil([&] { return !page.message().isEmpty(); }));
  EXPECT_EQ(page.message(), "The download didn't finish. Check your connection and try again.");
  // The request list shows that the offline answer came from the host's network reply and not from
  // a failed fetch.
  EXPECT_TRUE(server.requests().isEmpty());
  host.online = true;

  // Download all asks first; Cancel stops.
  page.downloadAll();
  ASSERT_TRUE(page.asking());
  EXPECT_EQ(page.questionText(), "Download every model (" + formatByteSize(dog.gz + heart.gz + overlay.gz) + ")? Wi-Fi is best.");
  page.answer(false);
  // Something that must not happen can't be waited for, so a short pause gives a wrongly started
  // download time to show itself.
  QTest::qWait(50);
  EXPECT_TRUE(store->jobFor("animal.dog") == nullptr && server.requests().isEmpty());
  page.downloadAll();
  page.answer(true);
  ASSERT_TRUE(waitUntil([&] { return store->isPackReady("animal.dog") && store->isPackReady("detail.heart") &&
                                     store->isPackReady("attach.male"); }, 20000));
  // A wait of its own, because the page may take up the store's change a little after the store
  // reports the packs ready.
  ASSERT_TRUE(waitUntil([&] { return !page.showDownloadAll(); }));
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(rows->data(rows->index(r), PackListModel::StatusRole).toString().endsWith(" · Downloaded"));
    EXPECT_EQ(rows->data(rows->index(r), PackListModel::ActionRole), "remove");
  }
  // Storage counts the unpacked sizes, 2,000,000 bytes or 2.0 MB here, while the download texts
  // above count the gz sizes.
  EXPECT_EQ(page.storageText(), formatByteSize(300'000 + 1'500'000 + 200'000) + " downloaded on this device");

  page.confirmRemove("animal.dog");
  EXPECT_EQ(page.questionText(), "Remove Dog from this device? It downloads again when you next open it.");
  page.answer(true);
  // Checked without a wait: the pack is gone, and its row offers the download again, as soon as
  // the answer is given.
  EXPECT_FALSE(store->isPackReady("animal.dog"));
  EXPECT_EQ(rows->data(rows->index(2), PackListModel::ActionRole), "download");
}

TEST_F(PackScreens, PageListsTheAnimalTextsOfTheLanguageAndThoseOnTheDevice) {
  const QByteArray de = sampleBytes(2000, 20);
  const QByteArray fr = sampleBytes(2000, 21);
  const PackFile deFile = server.publish("assets/content/i18n/animals_de.json.gz", de);
  const PackFile frFile = server.publish("assets/content/i18n/animals_fr.json.gz", fr);
  setUpStore({entry("animaltext.de", PackKind::animaltext, {deFile}), entry("animaltext.fr", PackKind::animaltext, {frFile})});
  // The language decides which text pack is offered. The setting is shared by the whole process,
  // so the test puts English back at its end.
  ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor("de"))));
  PackPageState page;
  EXPECT_TRUE(page.visibleIds().contains("animaltext.de"));
  EXPECT_FALSE(page.visibleIds().contains("animaltext.fr"));
  ASSERT_FALSE(finishAndError(store->download("animaltext.fr")));
  EXPECT_TRUE(page.visibleIds().contains("animaltext.fr")) << "listed once it is on the device";
  // With both packs off the device, only the language counts: French drops out of the download-all
  // list and German stays in it.
  store->remove("animaltext.fr");
  store->remove("animaltext.de");
  EXPECT_FALSE(page.downloadAllIds().contains("animaltext.fr"));
  EXPECT_TRUE(page.downloadAllIds().contains("animaltext.de"));
  EXPECT_EQ(page.visibleIds().last(), "animaltext.de") << "translations come last";
  ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor("en"))));
}

TEST_F(PackScreens, PageAsksTwiceForABigDownloadOnMobileData) {
  host.expensive = true;
  PackFile huge = dog;
  huge.path = "assets/animals/horse.glb";
  huge.sha256 = QString(64, '7');
  // Sized so that all four packs add up to exactly 1,200,000,000 bytes, which makes both questions
  // say 1200 MB.
  huge.gz = 1'200'000'000 - dog.gz - heart.gz - overlay.gz;
  setUpStore({entry("animal.horse", PackKind::animal, {huge})});
  PackPageState page;
  page.downloadAll();
  ASSERT_TRUE(page.asking());
  EXPECT_EQ(page.questionText(), "Download every model (1200 MB)? Wi-Fi is best.");
  page.answer(true);
  // The first yes leads to a question to the host about the network, and its answer brings up the
  // second question, hence the wait. Nothing may be fetched until that one is answered too.
  ASSERT_TRUE(waitUntil([&] { return page.asking(); }));
  EXPECT_EQ(page.questionText(), "You're on mobile data. Download Downloads (1200 MB) now?");
  page.answer(false);
  QTest::qWait(50);
  EXPECT_TRUE(server.requests().isEmpty());
}

// The real components under the virtual display, in three languages and two widths.
class PackScreenViews : public PackScreens {
 protected:
  void SetUp() override {
    // A skip in the base returns only from the base's SetUp, so the loading below still runs; the
    // test body does not.
    PackScreens::SetUp();
    // The close-up and animal names come from the content, as in the app.
    waitFor(content::loadDetailCatalog());
    waitFor(content::animalContent());
  }
  // Writes the body into a small QML document in the temporary directory, loads it and returns its
  // root, which belongs to the view and is null if loading failed. The wrapper turns the layout
  // round for Arabic, which the components alone wouldn't do here. Each call overwrites the same
  // file.
  QQuickItem* show(QQuickView& view, const QString& body, QSize size) {
    const QString file = data.path() + "/Screen.qml";
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(("import QtQuick\nimport Veltrisa.App\nRectangle {\n color: Theme.paper\n"
               " LayoutMirroring.enabled: L10n.localeName.startsWith(\"ar\")\n LayoutMirroring.childrenInherit: true\n" +
               body + "\n}\n")
                  .toUtf8());
    out.close();
    view.engine()->addImportPath("qrc:/");
    // The root takes the view's size, so a component that fills its parent is laid out at the
    // width under test.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setSource(QUrl::fromLocalFile(file));
    // QML mistakes don't throw; without this a misspelt property would show only as a missing item
    // later on.
    for (const auto& e : view.errors()) ADD_FAILURE() << e.toString().toStdString();
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    return view.rootObject();
  }
  // Screenshots go where VELTRISA_SCREENSHOT_DIR says, when it says so.
  void shoot(QQuickView& view, const QString& name) {
    const QString where = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
    if (where.isEmpty()) return;
    // Lets the scene draw its latest state before the window is grabbed.
    QTest::qWait(60);
    view.grabWindow().save(where + "/" + name + ".png");
  }
  // By object name among the visual children too (a repeater's rows have no object parent).
  static QQuickItem* findItem(QQuickItem* root, const QString& name) {
    // The object tree is tried first, then the visual children depth first; the first match wins,
    // so a name that is used in several rows needs the row as its root.
    if (auto* direct = root->findChild<QQuickItem*>(name)) return direct;
    for (QQuickItem* child : root->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
  }
  static QString textOf(QQuickItem* root, const char* name) {
    auto* item = root->findChild<QObject*>(name);
    // A missing item gives a marker with its name, so a failed comparison says which item was not
    // found.
    return item ? item->property("text").toString() : QString("<none: ") + name + ">";
  }
};

TEST_F(PackScreenViews, PackPageShowsRowsAndRemovesAfterTheQuestion) {
  Theme::loadBrandFont();
  // With one pack here and the others not, the page has to show both kinds of row action.
  ASSERT_FALSE(finishAndError(store->download("detail.heart")));
  for (const char* lang : {"en", "ar", "ja"}) {
    ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor(lang))));
    for (QSize size : {QSize(900, 600), QSize(1400, 900)}) {
      QQuickView view;
      QQuickItem* root = show(view, "PackPage { anchors.fill: parent }", size);
      ASSERT_NE(root, nullptr);
      // The rows are made by the view after loading, so they get a moment to appear before they
      // are looked up.
      QTest::qWait(100);
      auto* heartRow = findItem(root, "packRow_detail.heart");
      auto* dogRow = findItem(root, "packRow_animal.dog");
      ASSERT_TRUE(heartRow && dogRow) << lang;
      EXPECT_EQ(heartRow->property("action").toString(), "remove");
      EXPECT_EQ(dogRow->property("action").toString(), "download");
      auto* all = root->findChild<QQuickItem*>("packs_downloadAll");
      ASSERT_NE(all, nullptr);
      EXPECT_TRUE(all->isVisible());
      shoot(view, QString("packs-page-%1-%2").arg(lang).arg(size.width()));
    }
  }
  ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor("en"))));
  // A new view in English, because the question is compared with English text.
  QQuickView view;
  QQuickItem* root = show(view, "PackPage { anchors.fill: parent }", QSize(900, 600));
  auto* heartRow = findItem(root, "packRow_detail.heart");
  // Searched from the close-up's row, since the action's name is not tied to a pack and a search
  // from the root could meet another row's.
  auto* action = findItem(heartRow, "packRow_action");
  ASSERT_NE(action, nullptr);
  // Emits the button's signal directly, so the test doesn't depend on where the button lies or on
  // mouse events.
  QMetaObject::invokeMethod(action, "clicked");
  QTest::qWait(200);
  EXPECT_EQ(textOf(root, "packs_questionText"), "Remove " + packDisplayName(*store->byId("detail.heart")) +
                                                    " from this device? It downloads again when you next open it.");
  shoot(view, "packs-page-remove-question");
  auto* ok = root->findChild<QQuickItem*>("packs_questionOk");
  ASSERT_NE(ok, nullptr);
  QMetaObject::invokeMethod(ok, "clicked");
  ASSERT_TRUE(waitUntil([&] { return !store->isPackReady("detail.heart"); }));
}

TEST_F(PackScreenViews, GatePanelAndBannerOnScreen) {
  Theme::loadBrandFont();
  for (const char* lang : {"en", "ar", "ja"}) {
    ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor(lang))));
    // Set before the view is made, because the panel inside the gate asks about the network as
    // soon as it is shown.
    host.online = false;
    QQuickView view;
    QQuickItem* root = show(view,
                            "PackGate { anchors.fill: parent; packIds: [\"animal.dog\"]\n"
                            "  content: Component { Rectangle { objectName: \"gated\"; color: \"green\" } } }",
                            QSize(900, 600));
    ASSERT_TRUE(waitUntil([&] { return textOf(root, "packPanel_message") != QString(); }));
    auto* tryAgain = root->findChild<QQuickItem*>("packPanel_tryAgain");
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_TRUE(tryAgain->isVisible());
    // While the gate is shut its content isn't merely hidden: the component has not been created,
    // so it can't touch files that aren't there.
    EXPECT_EQ(findItem(root, "gated"), nullptr);
    shoot(view, QString("pack-gate-offline-%1").arg(lang));
    host.online = true;
    QMetaObject::invokeMethod(tryAgain, "clicked");
    ASSERT_TRUE(waitUntil([&] { return findItem(root, "gated") != nullptr; }, 20000))
        << "the gate opens once the pack is in";
    // The store outlives the view, so the pack is removed to have the gate shut again for the next
    // language.
    store->remove("animal.dog");
  }
  ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor("en"))));
  for (const char* lang : {"en", "ar", "ja"}) {
    ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor(lang))));
    QQuickView view;
    QQuickItem* root = show(view,
                            "Column { anchors.fill: parent; anchors.margins: 24; spacing: 24\n"
                            "  PackDownloadBanner { width: parent.width }\n"
                            "  PackDownloadPanel { width: 380; packIds: [\"detail.heart\", \"animal.dog\"] } }",
                            QSize(900, 600));
    ASSERT_NE(root, nullptr);
    // The banner says what downloads while it downloads. A small file on the loopback server
    // can be in before a poll of the screen would see it: the banner's state notes every title.
    PackDownloadBannerState state;
    bool saidDownloading = false;
    // Once set, the flag stays set, so a download that is over quickly still counts. The wording
    // is checked in English only; for the other languages it is enough that the state says
    // downloading.
    auto noteTitle = [&] {
      saidDownloading |= state.downloading() && (lang != QString("en") || state.title().startsWith("Downloading"));
    };
    QObject::connect(&state, &PackDownloadBannerState::changed, &state, noteTitle);
    QFuture<void> batch = store->requestPacks({"attach.male"});
    // Called once by hand in case the state was already downloading before a change was signalled.
    noteTitle();
    // The result is not checked, because the batch may end before its title is seen on screen; the
    // flag above decides.
    waitUntil([&] { return textOf(root, "packBanner_title").startsWith(lang == QString("en") ? "Downloading" : "") || batch.isFinished(); });
    shoot(view, QString("pack-banner-panel-%1").arg(lang));
    ASSERT_TRUE(waitFor(batch, 20000));
    EXPECT_TRUE(saidDownloading) << "the banner named the download while it ran";
    // All three go, as the panel on screen may have fetched the other two, and the next language
    // must start with nothing downloaded.
    store->remove("attach.male");
    store->remove("detail.heart");
    store->remove("animal.dog");
  }
  ASSERT_TRUE(waitFor(LanguageSettings::instance().apply(languageOptionFor("en"))));
}

}  // namespace
