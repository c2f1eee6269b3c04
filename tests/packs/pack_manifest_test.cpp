// Reading the manifest, its lookups and the names of pack files.
#include <gtest/gtest.h>

#include "app/packs/pack_manifest.h"

using namespace veltrisa;

namespace {

// Sixty-four lower-case hex digits, the form the reader accepts. The second hash differs so that a
// lookup shows which file it found.
const QString kHash = QString(64, QLatin1Char('a'));
const QString kHash2 = QString(64, QLatin1Char('b'));

// The files text goes inside the array as it is, with commas between records. The three strings
// are put in by one arg() call, so a percent mark within one of them is not taken for a further
// placeholder.
QByteArray manifestText(const QString& files, const QString& kind = "detail", const QString& extra = {}) {
  return QStringLiteral(R"({"base":"https://packs.test/v1/","version":"7","packs":[{"id":"detail.heart","kind":"%1","files":[%2]}%3]})")
      .arg(kind, files, extra)
      .toUtf8();
}

TEST(PackManifest, ReadsRecordsAndDefaults) {
  // The first record has a fractional size and a key the reader doesn't know: the size is cut to
  // 1234, not rounded to 1235, and the key is ignored.
  const auto m = readPackManifest(manifestText(
      QStringLiteral(R"({"path":"assets/model/detail_heart.glb","size":1234.9,"sha256":"%1","extra":1},)"
                     R"({"path":"a.json.gz","size":10,"sha256":"%2","gz":null},)"
                     R"({"path":"x/README","size":5,"sha256":"%2","gz":3})")
          .arg(kHash, kHash2)));
  EXPECT_EQ(m->version(), "7");
  ASSERT_EQ(m->packs().size(), 1u);
  const PackEntry& p = m->packs()[0];
  EXPECT_EQ(p.kind, PackKind::detail);
  EXPECT_EQ(p.subject(), "heart");
  ASSERT_EQ(p.files.size(), 3u);
  EXPECT_EQ(p.files[0].size, 1234);
  EXPECT_EQ(p.files[0].gz, 1234) << "gz absent means the size";
  EXPECT_EQ(p.files[1].gz, 10) << "gz null means the size";
  EXPECT_EQ(p.files[2].gz, 3);
  EXPECT_EQ(p.files[0].baseName(), "detail_heart.glb");
  EXPECT_EQ(p.files[0].localName(), kHash + ".glb");
  EXPECT_EQ(p.files[1].baseName(), "a.json.gz");
  // The local name is the hash plus everything from the first dot of the base name, so a double
  // ending such as .json.gz stays whole.
  EXPECT_EQ(p.files[1].localName(), kHash2 + ".json.gz");
  EXPECT_EQ(p.files[2].localName(), kHash2) << "a name without a dot gives the bare hash";
  // The address is the base, the hash, the base name and .gz; the directories of the path play no
  // part in it.
  EXPECT_EQ(p.files[0].downloadUrl(), "https://packs.test/v1/" + kHash + "/detail_heart.glb.gz");
  EXPECT_EQ(m->fileForAsset("a.json.gz")->sha256, kHash2);
  EXPECT_EQ(m->packOfAsset("x/README")->id, "detail.heart");
  EXPECT_EQ(m->byId("nothing"), nullptr);
}

// Only the first dot separates the kind from the subject, so later dots stay in the subject; an id
// without a dot is its own subject.
TEST(PackManifest, SubjectsSplitAtTheFirstDot) {
  for (const auto& [id, subject] : std::vector<std::pair<QString, QString>>{
           {"female", "female"}, {"animaltext.pt-br", "pt-br"}, {"detail.heart.left", "heart.left"}}) {
    PackEntry e{id, PackKind::detail, {}};
    EXPECT_EQ(e.subject(), subject) << id.toStdString();
  }
}

TEST(PackManifest, TheLastOfTwoEqualKeysWins) {
  const auto m = readPackManifest(QStringLiteral(
      R"({"base":"b/","version":"1","packs":[)"
      R"({"id":"animal.dog","kind":"animal","files":[{"path":"p.glb","size":1,"sha256":"%1"}]},)"
      R"({"id":"animal.dog","kind":"animal","files":[{"path":"p.glb","size":2,"sha256":"%2"}]}]})")
                                      .arg(kHash, kHash2)
                                      .toUtf8());
  // Both records stay in packs(). Comparing addresses shows that a lookup hands out the element of
  // that list and not a copy, and that the later one is chosen.
  EXPECT_EQ(m->byId("animal.dog"), &m->packs()[1]);
  EXPECT_EQ(m->packOfAsset("p.glb"), &m->packs()[1]);
  EXPECT_EQ(m->fileForAsset("p.glb")->size, 2);
}

// The second argument takes the place of the base written in the manifest, while the hash and name
// after it stay the same.
TEST(PackManifest, TheDeploymentsHostReplacesTheBase) {
  const auto m = readPackManifest(manifestText(QStringLiteral(R"({"path":"a.glb","size":1,"sha256":"%1"})").arg(kHash)),
                                  "http://127.0.0.1:8080/");
  EXPECT_EQ(m->packs()[0].files[0].downloadUrl(), "http://127.0.0.1:8080/" + kHash + "/a.glb.gz");
}

TEST(PackManifest, MalformedOrUnsafeManifestsAreRefusedWhole) {
  // A file record that is valid by itself, so the case of the unknown kind can fail for its kind
  // alone. The climbing hash is likewise six characters of dots and slashes plus 58 digits, 64 in
  // all: a check of the length alone would let it in.
  const QString ok = QStringLiteral(R"({"path":"a.glb","size":1,"sha256":"%1"})").arg(kHash);
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"not JSON", "{"},
      {"an array", "[]"},
      {"no packs", R"({"base":"b/","version":"1"})"},
      {"a number for the version", R"({"base":"b/","version":1,"packs":[]})"},
      {"an unknown kind", manifestText(ok, "sound")},
      {"a pack that is not an object", R"({"base":"b/","version":"1","packs":[1]})"},
      {"a file without a hash", manifestText(R"({"path":"a.glb","size":1})")},
      {"a size as text", manifestText(QStringLiteral(R"({"path":"a.glb","size":"1","sha256":"%1"})").arg(kHash))},
      {"an upper-case hash", manifestText(QStringLiteral(R"({"path":"a.glb","size":1,"sha256":"%1"})").arg(kHash.toUpper()))},
      {"a short hash", manifestText(R"({"path":"a.glb","size":1,"sha256":"abc"})")},
      {"a hash that climbs out", manifestText(QStringLiteral(R"({"path":"a.glb","size":1,"sha256":"../../%1"})").arg(kHash.left(58)))},
      {"a name with a slash after the dot", manifestText(QStringLiteral(R"({"path":"a.g\\lb","size":1,"sha256":"%1"})").arg(kHash))},
      {"a name with spaces", manifestText(QStringLiteral(R"({"path":"assets/a b.glb","size":1,"sha256":"%1"})").arg(kHash))},
      {"a name of dots", manifestText(QStringLiteral(R"({"path":"assets/..","size":1,"sha256":"%1"})").arg(kHash))},
      {"a negative size", manifestText(QStringLiteral(R"({"path":"a.glb","size":-1,"sha256":"%1"})").arg(kHash))},
  };
  // One bad record makes the whole read throw; no manifest with the remaining packs comes back.
  for (const auto& [what, text] : cases) EXPECT_THROW(readPackManifest(text), ManifestError) << what;
}

// A default manifest is usable: its lookups give null instead of throwing, so callers need no
// separate case for having no manifest.
TEST(PackManifest, TheEmptyManifestKnowsNothing) {
  PackManifest m;
  EXPECT_EQ(m.version(), "none");
  EXPECT_TRUE(m.packs().empty());
  EXPECT_EQ(m.byId("female"), nullptr);
  EXPECT_EQ(m.fileForAsset("assets/model/x.glb"), nullptr);
}

}  // namespace
