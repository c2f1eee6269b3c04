// The link payload: writer and reader are one format, so they are tested together here.
#include "app/shell/link_payload.h"

#include <gtest/gtest.h>

#include "app/atlas/shared_view.h"

using namespace veltrisa;

namespace {

bool known(const QString& id) { return id == u"biceps_R" || id == u"femur_L"; }

QString wrap(const QByteArray& rawJsonBytes) {
  return QStringLiteral("1.") +
         QString::fromLatin1(deflateRaw(rawJsonBytes).toBase64(QByteArray::Base64UrlEncoding |
                                                                  QByteArray::OmitTrailingEquals));
}
QString wrapStream(const QByteArray& stream) {
  return QStringLiteral("1.") +
         QString::fromLatin1(stream.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<PayloadProblem> problemOf(const QString& payload) {
  try {
    decodeSharePayload(payload);
  } catch (const PayloadException& e) {
    return e.record().problem;
  }
  return std::nullopt;
}

// An object whose compact JSON text is exactly `size` bytes.
QByteArray objectOfSize(int size) {
  const QByteArray head = "{\"a\":\"", tail = "\"}";
  return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// --- writer and reader together ---

TEST(SharePayload, WrittenObjectsReadBackEqualKeysInOrder) {
  const ojson objects[] = {
      ojson::parse(R"({"z":1,"a":[true,null,"x"],"m":{"q":-2,"b":1.5}})"),
      ojson::parse(R"({"t":"Grüße \"zitat\" \\ 漢字 😀 \n"})"),
      ojson::object(),
  };
  for (const ojson& o : objects) {
    const QString payload = encodeSharePayload(o);
    EXPECT_TRUE(payload.startsWith(QStringLiteral("1.")));
    for (QChar c : {QChar('='), QChar('+'), QChar('/')}) EXPECT_FALSE(payload.contains(c)) << payload.toStdString();
    EXPECT_EQ(decodeSharePayload(payload).dump(), o.dump());
    EXPECT_EQ(encodeSharePayload(o), payload) << "the same object gives the same payload";
  }
  // Non-ASCII characters are written as themselves, not escaped.
  const ojson o = objects[1];
  const InflateResult text = inflateRawLimited(
      *decodeBase64UrlStrict(encodeSharePayload(o).mid(2).toLatin1()), maxPayloadBytes);
  EXPECT_TRUE(text.bytes.contains("漢字"));
}

struct RoundTrip {
  const char* name;
  SharedView view;
  SharedView expected;
};

SharedView richView() {
  SharedView v;
  v.limb = Limb::trunk;
  v.female = true;
  v.systems = {BodySystem::bone, BodySystem::organ, BodySystem::lymphatic};
  v.peel = 3;
  v.side = SideFilter::right;
  v.selection = QStringLiteral("femur_L");
  v.focus = Vec3d{0.125, -1.5, 2.999};
  v.eyeOffset = Vec3d{-9.5, 0.25, 4};
  v.pins = {SharedPin{QStringLiteral("biceps_R"), 0.1, 0.2, 0.3, QStringLiteral("Label"), QStringLiteral("Note")},
            SharedPin{QStringLiteral("femur_L"), -3, 3, 0, {}, QStringLiteral("Zeile 1\nZeile 2")},
            SharedPin{QStringLiteral("biceps_R"), 0, 0, 0, QStringLiteral("é 😀"), {}}};
  v.message = QStringLiteral("Look at this");
  v.focusMode = true;
  v.cut = SectionCut{SectionAxis::coronal, 0.25};
  return v;
}

std::vector<RoundTrip> roundTrips() {
  std::vector<RoundTrip> out;
  {
    SharedView v;
    v.systems = {BodySystem::muscle};
    out.push_back({"plain whole body", v, v});
  }
  out.push_back({"focus mode, cut and three pins", richView(), richView()});
  {
    // Coordinates keep thousandths; the camera and pins are clamped to their ranges.
    SharedView v = richView(), e = richView();
    v.focus = Vec3d{0.0004, 7, -7};
    v.eyeOffset = Vec3d{0.0016, 25, -0.5};
    v.pins = {SharedPin{QStringLiteral("biceps_R"), 4, -4, 0.0015, {}, {}}};
    v.cut = SectionCut{SectionAxis::axial, 0.12345};
    e.focus = Vec3d{0, 3, -3};
    e.eyeOffset = Vec3d{0.002, 10, -0.5};
    e.pins = {SharedPin{QStringLiteral("biceps_R"), 3, -3, 0.002, {}, {}}};
    e.cut = SectionCut{SectionAxis::axial, 0.123};
    out.push_back({"rounding and clamps", v, e});
  }
  {
    // Only 20 pins travel; label, note and message are cut to 40, 300 and 200 units.
    SharedView v = richView(), e = richView();
    v.pins.clear();
    for (int i = 0; i < 25; ++i)
      v.pins.push_back(SharedPin{QStringLiteral("biceps_R"), 0, 0, i / 1000.0, QString(45, 'l'), QString(310, 'n')});
    v.message = QString(250, 'm');
    e.pins.clear();
    for (int i = 0; i < 20; ++i)
      e.pins.push_back(SharedPin{QStringLiteral("biceps_R"), 0, 0, i / 1000.0, QString(40, 'l'), QString(300, 'n')});
    e.message = QString(200, 'm');
    out.push_back({"limits", v, e});
  }
  {
    // Parts this content does not have are dropped by the receiver.
    SharedView v = richView(), e = richView();
    v.selection = QStringLiteral("kidney_L");
    v.pins.push_back(SharedPin{QStringLiteral("kidney_L"), 0, 0, 0, {}, {}});
    e.selection.reset();
    out.push_back({"unknown parts", v, e});
  }
  return out;
}

TEST(SharePayload, ViewsRoundTripThroughThePayload) {
  for (const RoundTrip& c : roundTrips()) {
    const QString payload = viewPayload(c.view);
    EXPECT_LE(payload.size(), maxPayloadChars) << c.name;
    const SharedView back = SharedView::fromJson(decodeSharePayload(payload), known);
    EXPECT_EQ(back.toJson().dump(), c.expected.toJson().dump()) << c.name;
    EXPECT_EQ(back, SharedView::fromJson(c.expected.toJson(), known)) << c.name;
  }
}

TEST(SharePayload, ShareLinkPutsThePayloadInTheFragment) {
  EXPECT_EQ(shareLinkUrl(LinkKind::view, QStringLiteral("1.abc")),
            QStringLiteral("https://") + webHost() + QStringLiteral("/v/#1.abc"));
  EXPECT_EQ(shareLinkUrl(LinkKind::assignment, QStringLiteral("1.x")),
            QStringLiteral("https://") + webHost() + QStringLiteral("/a/#1.x"));
  EXPECT_EQ(shareLinkUrl(LinkKind::results, QStringLiteral("1.x")),
            QStringLiteral("https://") + webHost() + QStringLiteral("/r/#1.x"));
}

// --- the reader's checks, in their order ---

struct Bad {
  const char* check;
  QString payload;
  PayloadProblem problem;
};

std::vector<Bad> badPayloads() {
  const QString good = wrap("{\"a\":1}");
  const QString goodBody = good.mid(2);
  QByteArray stream = deflateRaw(objectOfSize(200));
  return {
      {"1 empty after trimming", QStringLiteral(" \t\n "), PayloadProblem::empty},
      {"2 more than 8000 characters, before the version", QStringLiteral("2.") + QString(7999, 'A'),
       PayloadProblem::tooLarge},
      {"3 no dot", QStringLiteral("1") + goodBody, PayloadProblem::malformed},
      {"3 dot first", QStringLiteral(".") + goodBody, PayloadProblem::malformed},
      {"4 version of letters", QStringLiteral("v1.") + goodBody, PayloadProblem::malformed},
      {"4 version 0", QStringLiteral("0.") + goodBody, PayloadProblem::malformed},
      {"4 version -1", QStringLiteral("-1.") + goodBody, PayloadProblem::malformed},
      {"4 version 2, body not even base64", QStringLiteral("2.***"), PayloadProblem::newerVersion},
      {"4 a very large version", QStringLiteral("123456789012345678901234567890.x"), PayloadProblem::newerVersion},
      {"5 no body", QStringLiteral("1."), PayloadProblem::malformed},
      {"5 padding", good + QStringLiteral("=="), PayloadProblem::malformed},
      {"5 a second dot", good + QStringLiteral(".x"), PayloadProblem::malformed},
      {"5 standard base64 characters", QStringLiteral("1.ab+/"), PayloadProblem::malformed},
      {"6 length leaves remainder 1", QStringLiteral("1.AAAAA"), PayloadProblem::malformed},
      {"7 not a DEFLATE stream", wrapStream("\xff\xff\xff\xff"), PayloadProblem::malformed},
      {"7 truncated stream", wrapStream(stream.left(stream.size() / 2)), PayloadProblem::malformed},
      {"7 bytes after the end of the stream", wrapStream(stream + "xyz"), PayloadProblem::malformed},
      {"8 stream of no bytes", wrap(QByteArray()), PayloadProblem::malformed},
      {"8 one byte too many", wrap(objectOfSize(65537)), PayloadProblem::tooLarge},
      {"8 megabytes from a small stream", wrap(QByteArray(5 << 20, ' ')), PayloadProblem::tooLarge},
      {"9 overlong UTF-8", wrap("{\"a\":\"\xC0\xAF\"}"), PayloadProblem::malformed},
      {"9 encoded surrogate", wrap("{\"a\":\"\xED\xA0\x80\"}"), PayloadProblem::malformed},
      {"9 truncated sequence", wrap("{\"a\":\"\xE2\x82\"}"), PayloadProblem::malformed},
      {"9 byte order mark", wrap("\xEF\xBB\xBF{\"a\":1}"), PayloadProblem::malformed},
      {"9 not JSON", wrap("{\"a\":"), PayloadProblem::malformed},
      {"9 nested deeper than any payload", wrap("{\"a\":" + QByteArray(500, '[') + QByteArray(500, ']') + "}"),
       PayloadProblem::malformed},
      {"10 an array", wrap("[1,2]"), PayloadProblem::malformed},
      {"10 a number", wrap("42"), PayloadProblem::malformed},
      {"10 a string", wrap("\"x\""), PayloadProblem::malformed},
      {"10 null", wrap("null"), PayloadProblem::malformed},
  };
}

TEST(PayloadReader, RefusesEachBadPayloadWithItsProblem) {
  for (const Bad& c : badPayloads()) EXPECT_EQ(problemOf(c.payload), c.problem) << c.check;
}

TEST(PayloadReader, AcceptsWhatTheFormatAllows) {
  const QString body = wrap("{\"a\":1}").mid(2);
  for (const QString& p : {QStringLiteral("1.") + body, QStringLiteral("  1.") + body + QStringLiteral("\n"),
                           QStringLiteral("001.") + body, QStringLiteral("+1.") + body, wrap(objectOfSize(65536))})
    EXPECT_EQ(problemOf(p), std::nullopt) << p.left(40).toStdString();
  // The largest text accepted is 8,000 characters.
  EXPECT_NE(problemOf(QStringLiteral("1.") + QString(7998, 'A')), PayloadProblem::tooLarge);
  EXPECT_EQ(tryDecodeSharePayload(QStringLiteral("1.") + body).object, ojson::parse(R"({"a":1})"));
  EXPECT_EQ(tryDecodeSharePayload(QString()).problem, PayloadProblem::empty);
}

TEST(PayloadReader, Base64UrlDecoderIsStrict) {
  EXPECT_EQ(decodeBase64UrlStrict("TWFu"), QByteArray("Man"));
  EXPECT_EQ(decodeBase64UrlStrict("TWE"), QByteArray("Ma"));
  EXPECT_EQ(decodeBase64UrlStrict("TQ"), QByteArray("M"));
  EXPECT_EQ(decodeBase64UrlStrict("-_-_"), QByteArray("\xfb\xff\xbf"));
  EXPECT_EQ(decodeBase64UrlStrict(""), QByteArray());
  for (const char* bad : {"T", "TWFuT", "TQ==", "TW+u", "TW/u", "TW u"})
    EXPECT_EQ(decodeBase64UrlStrict(bad), std::nullopt) << bad;
}

TEST(PayloadReader, InflaterStopsAtTheLimit) {
  const QByteArray stream = deflateRaw(QByteArray(1 << 20, 'z'));
  const InflateResult over = inflateRawLimited(stream, 1000);
  EXPECT_EQ(over.status, InflateResult::Status::tooLarge);
  EXPECT_TRUE(over.bytes.isEmpty());
  const InflateResult exact = inflateRawLimited(deflateRaw(QByteArray(1000, 'z')), 1000);
  EXPECT_EQ(exact.status, InflateResult::Status::ok);
  EXPECT_EQ(exact.bytes, QByteArray(1000, 'z'));
}

TEST(PayloadReader, Utf8Check) {
  for (const char* good : {"", "abc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF"})
    EXPECT_TRUE(isWellFormedUtf8(good)) << good;
  for (const char* bad : {"\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                          "\xF5\x80\x80\x80", "\xFF", "\xC3", "\xC3\x28"})
    EXPECT_FALSE(isWellFormedUtf8(bad)) << bad;
}

}  // namespace
