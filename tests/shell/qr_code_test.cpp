// QR codes: what the app draws is read back by a real decoder and must give the link again;
// the symbol is level L in the smallest version, with the lowest-penalty mask.
#include "app/shell/qr_code.h"

#include <gtest/gtest.h>
#include <zbar.h>

#include <QImage>
#include <QPainter>

#include "app/atlas/shared_view.h"
#include "app/shell/link_payload.h"

using namespace veltrisa;

namespace {

// The view's picture at a pixel ratio (a 220 px view on a dense screen), through the same
// paint as on screen.
QImage renderView(const QString& text, double pixelRatio) {
  QrCodeView view;
  view.setData(text);
  const int px = int(view.size() * pixelRatio);
  QImage img(px, px, QImage::Format_Grayscale8);
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(pixelRatio, pixelRatio);
  view.paint(&p);
  p.end();
  return img;
}

// The texts of every QR symbol zbar finds in the picture.
std::vector<QByteArray> decode(const QImage& grey) {
  std::vector<QByteArray> out;
  using namespace zbar;
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
  QByteArray bytes;
  for (int y = 0; y < grey.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
  zbar_image_set_data(image, bytes.constData(), unsigned(bytes.size()), nullptr);
  zbar_scan_image(scanner, image);
  for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
    out.emplace_back(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return out;
}

// A view link with pins and a message, grown until its link is about `chars` long.
QString viewLinkOfLength(int chars) {
  SharedView v;
  v.limb = Limb::upper;
  v.systems = {BodySystem::bone, BodySystem::muscle};
  v.selection = QStringLiteral("biceps_R");
  v.focus = Vec3d{0.1, 0.2, 0.3};
  v.eyeOffset = Vec3d{0, 0, 1.2};
  QString link = shareLinkUrl(LinkKind::view, viewPayload(v));
  // Random-looking notes do not compress, so the link grows with each pin.
  quint32 seed = 7;
  for (int i = 0; i < SharedView::maxPins && link.size() < chars; ++i) {
    QString note;
    for (int k = 0; k < 300; ++k) {
      seed = seed * 1103515245u + 12345u;
      note.append(QChar(u'a' + char16_t((seed >> 16) % 26)));
    }
    v.pins.push_back(SharedPin{QStringLiteral("biceps_R"), 0.01 * i, 0.2, 0.05, QStringLiteral("pin"), note});
    link = shareLinkUrl(LinkKind::view, viewPayload(v));
  }
  return link;
}

}  // namespace

TEST(QrCode, TheDrawnCodeDecodesToTheLink) {
  struct Case {
    const char* name;
    QString link;
    double pixelRatio;
  };
  const QString shortLink = shareLinkUrl(LinkKind::view, viewPayload(SharedView{}));
  const QString sheetLimit = viewLinkOfLength(1800 + 30);   // the share sheet's largest view
  const QString qrLimit = viewLinkOfLength(kQrMaxBytes - 400);
  ASSERT_GT(sheetLimit.size(), 1700);
  const std::vector<Case> cases = {
      {"short view", shortLink, 2},
      {"view at the share sheet's limit", sheetLimit, 4},
      {"view near the largest QR code", qrLimit, 5},
  };
  for (const Case& c : cases) {
    const auto found = decode(renderView(c.link, c.pixelRatio));
    ASSERT_EQ(found.size(), 1u) << c.name << " (" << c.link.size() << " characters)";
    EXPECT_EQ(QString::fromUtf8(found[0]), c.link) << c.name;
  }
}

TEST(QrCode, TheLargestTextFitsVersion40AndOneByteMoreGetsNoCode) {
  const QByteArray most(kQrMaxBytes, 'a');
  const auto m = encodeQr(most);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->version, 40);
  EXPECT_EQ(m->size, 177);
  EXPECT_FALSE(encodeQr(most + 'a').has_value());
  EXPECT_FALSE(encodeQr(QByteArray()).has_value());

  QrCodeView view;
  view.setData(QString(kQrMaxBytes + 1, QLatin1Char('a')));
  EXPECT_TRUE(view.tooLong());
  view.setData(QStringLiteral("https://example.org"));
  EXPECT_FALSE(view.tooLong());
}

TEST(QrCode, SmallestVersionAndItsOwnMaskReadBack) {
  // 17 bytes is the byte capacity of version 1 at level L; 18 need version 2.
  EXPECT_EQ(encodeQr(QByteArray(17, 'x'))->version, 1);
  EXPECT_EQ(encodeQr(QByteArray(18, 'x'))->version, 2);
  // The mask is chosen here, not by the encoder: the symbol must still read back with the
  // format bits written for it.
  for (const QByteArray& text : {QByteArray("https://veltrisa.app/v/#1.abc"), QByteArray(200, 'q')}) {
    const auto m = encodeQr(text);
    ASSERT_TRUE(m.has_value());
    EXPECT_GE(m->mask, 0);
    EXPECT_LE(m->mask, 7);
    const auto decoded = decode([&] {
      QImage img(m->size * 6 + 60, m->size * 6 + 60, QImage::Format_Grayscale8);
      img.fill(Qt::white);
      QPainter p(&img);
      p.translate(30, 30);
      paintQrModules(p, *m, m->size * 6);
      return img;
    }());
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], text);
  }
}

TEST(QrCode, CellsOfTheSheetsCode) {
  // In the sheet the painted area is 220 less twice the margin; a 25-module code (version 2)
  // has cells of 7.7 and squares of 8.1.
  QrCodeView view;
  view.setData(QString(20, QLatin1Char('x')));
  ASSERT_EQ(view.moduleCount(), 25);
  const double inner = view.size() - 2 * QrCodeView::kMargin;
  EXPECT_DOUBLE_EQ(inner, 192.5);
  EXPECT_DOUBLE_EQ(inner / 25, 7.7);
  // A new text makes a new matrix (so the view repaints); the same text keeps it.
  const auto before = view.matrix();
  view.setData(QString(20, QLatin1Char('x')));
  EXPECT_EQ(view.matrix(), before);
  view.setData(QString(20, QLatin1Char('y')));
  EXPECT_NE(view.matrix(), before);
}
