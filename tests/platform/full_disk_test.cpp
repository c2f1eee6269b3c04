// Writing files on a disk that is full to the brim: every writer of ours keeps the file it
// had (or writes nothing), reports the failure, and leaves no temporary file behind. The
// disk is a small memory file system mounted for the test; where mounting is not allowed
// the tests are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "macos/Runner/pack_store_channel.h"
#include "platform/crashreport/report_queue.h"
#include "platform/links/desktop_entry.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

using namespace veltrisa;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(holder_.isValid());
    root_ = holder_.path();
    if (::mount("tmpfs", QFile::encodeName(root_).constData(), "tmpfs", 0, "size=256k,mode=0700") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); the full-disk tests need to run as root where mounting is allowed";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(QFile::encodeName(root_).constData(), MNT_DETACH);
  }

  // Fills the disk until not one more byte fits.
  void fill() {
    QFile filler(root_ + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(4096, 'x');
    while (filler.write(chunk) == chunk.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
  }
  void makeRoom() { ASSERT_TRUE(QFile::remove(root_ + "/filler")); }

  // What the folder holds besides the filler.
  QStringList filesIn(const QString& dir) const {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll("filler");
    return names;
  }

  QTemporaryDir holder_;
  QString root_;
  bool mounted_ = false;
};

TEST_F(FullDisk, ThePreferenceFileKeepsItsContentAndTheUserIsToldOnce) {
  const QString path = root_ + "/preferences.json";
  QList<prefs::Trouble> told;
  prefs::setTroubleListener([&](prefs::Trouble t, const QString&) { told << t; });
  told.clear();  // what earlier tests left waiting
  QStringList logged;
  log::setSink([&](const QString& l) { logged << l; });

  prefs::FilePreferenceStore store(path);
  ASSERT_TRUE(store.setString("notes.v1", R"({"notes":{"muscle:biceps":"long head over the shoulder"}})"));
  const QByteArray saved = readAll(path);
  ASSERT_FALSE(saved.isEmpty());

  fill();
  const QString big(3000, QLatin1Char('n'));  // smaller than the write buffer: the failure shows only at the flush
  const prefs::WriteResult first = store.setString("review.v2", big);
  const prefs::WriteResult second = store.setBool("school.v1", true);
  EXPECT_FALSE(first.ok);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(readAll(path), saved) << "a failed write must never replace the saved file";
  EXPECT_EQ(filesIn(root_), QStringList{"preferences.json"}) << "no temporary file is left behind";
  EXPECT_EQ(told, QList<prefs::Trouble>{prefs::Trouble::writeFailed}) << "told once, not at every change";
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                          [](const QString& l) { return l.startsWith("Preferences: could not write preferences.json"); }));

  // With room again the next change writes everything this run holds.
  makeRoom();
  ASSERT_TRUE(store.setString("body.v1", "female"));
  prefs::FilePreferenceStore reopened(path);
  EXPECT_EQ(reopened.getString("review.v2"), big);
  EXPECT_EQ(reopened.getBool("school.v1"), true);
  EXPECT_EQ(reopened.getString("body.v1"), "female");

  // A later failure is told again.
  fill();
  EXPECT_FALSE(store.setString("review.v2", big + big));
  EXPECT_EQ(told.size(), 2);
  log::setSink({});
  prefs::setTroubleListener(nullptr);
}

TEST_F(FullDisk, TheOtherWritersKeepWhatTheyHadAndSayWhy) {
  // The desktop entry: the old entry stays whole.
  const QString apps = root_ + "/applications";
  ASSERT_TRUE(links::ensureDesktopEntry(apps, "/opt/old/veltrisa"));
  const QByteArray entry = readAll(apps + "/veltrisa.desktop");
  // The packs folder and its backup tag are made before the disk is full.
  const QString packs = root_ + "/packs";
  ASSERT_TRUE(QDir().mkpath(packs));
  const QString reports = root_ + "/reports";
  ASSERT_TRUE(QDir().mkpath(reports));
  fill();

  QString error;
  EXPECT_FALSE(links::ensureDesktopEntry(apps, "/opt/new/" + QString(8000, 'p') + "/veltrisa", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(apps + "/veltrisa.desktop"), entry);
  EXPECT_EQ(filesIn(apps), QStringList{"veltrisa.desktop"});

  // A crash report that does not fit is refused, not queued torn.
  crashreport::ReportQueue queue(reports, {});
  QString why;
  EXPECT_TRUE(queue.add("0123456789abcdef0123456789abcdef", QByteArray(3000, '{'), &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  EXPECT_TRUE(queue.pending().isEmpty());
  EXPECT_TRUE(filesIn(reports).isEmpty());

  // The backup tag of the packs folder: the failure is answered, no cut-short tag stays
  // (a cut-short tag would count as written on every later try).
  EXPECT_TRUE(runner::excludeDirectoryFromBackup(packs).has_value());
  EXPECT_TRUE(filesIn(packs).isEmpty());
  makeRoom();
  EXPECT_EQ(runner::excludeDirectoryFromBackup(packs), std::nullopt);
  EXPECT_TRUE(readAll(packs + "/CACHEDIR.TAG").startsWith("Signature: 8a477f597d28d172789f06886806bc55\n"));
}

}  // namespace
