#include "app/shell/qr_code.h"

#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace veltrisa {
namespace {

// Module flags of the encoder's symbol: bit 0 dark, bit 7 a function module (finder,
// timing, alignment, format and version areas); everything else is data and is masked.
constexpr unsigned char kDarkBit = 0x01;
constexpr unsigned char kFunctionBit = 0x80;
constexpr int kLevelLBits = 1;  // the format's two error-correction bits for level L

bool maskHit(int mask, int i, int j) {
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// The 15 format bits of level L with a mask (BCH(15,5) with its fixed XOR pattern).
int formatBits(int mask) {
  const int data = (kLevelLBits << 3) | mask;
  int rem = data;
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  return ((data << 10) | (rem & 0x3FF)) ^ 0x5412;
}

struct Grid {
  int n;
  std::vector<bool> dark, function;
  void set(int row, int col, bool on) { dark[std::size_t(row) * std::size_t(n) + std::size_t(col)] = on; }
  bool get(int row, int col) const { return dark[std::size_t(row) * std::size_t(n) + std::size_t(col)]; }
  bool isFunction(int row, int col) const { return function[std::size_t(row) * std::size_t(n) + std::size_t(col)]; }
};

// Both copies of the format information; the fixed dark module beside the lower-left
// copy is left as the encoder drew it.
void writeFormat(Grid& g, int bits) {
  const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
  const int n = g.n;
  for (int i = 0; i <= 5; ++i) g.set(i, 8, bit(i));
  g.set(7, 8, bit(6));
  g.set(8, 8, bit(7));
  g.set(8, 7, bit(8));
  for (int i = 9; i < 15; ++i) g.set(8, 14 - i, bit(i));
  for (int i = 0; i < 8; ++i) g.set(8, n - 1 - i, bit(i));
  for (int i = 8; i < 15; ++i) g.set(n - 15 + i, 8, bit(i));
}

int readFormatMask(const Grid& g) {
  int bits = 0;
  const auto put = [&bits](int i, bool on) {
    if (on) bits |= 1 << i;
  };
  for (int i = 0; i <= 5; ++i) put(i, g.get(i, 8));
  put(6, g.get(7, 8));
  put(7, g.get(8, 8));
  put(8, g.get(8, 7));
  for (int i = 9; i < 15; ++i) put(i, g.get(8, 14 - i));
  return ((bits ^ 0x5412) >> 10) & 7;
}

QrMatrix toMatrix(const Grid& g, int version, int mask) {
  QrMatrix m;
  m.size = g.n;
  m.version = version;
  m.mask = mask;
  m.dark = g.dark;
  return m;
}

}  // namespace

int qrPenalty(const QrMatrix& m) {
  const int n = m.size;
  int score = 0;
  // Rule 1: a run of five or more modules of one colour, in a row or a column.
  for (int pass = 0; pass < 2; ++pass)
    for (int a = 0; a < n; ++a) {
      int run = 1;
      for (int b = 1; b <= n; ++b) {
        const bool same = b < n && (pass == 0 ? m.at(a, b) == m.at(a, b - 1) : m.at(b, a) == m.at(b - 1, a));
        if (same) {
          ++run;
          continue;
        }
        if (run >= 5) score += 3 + (run - 5);
        run = 1;
      }
    }
  // Rule 2: every 2 × 2 block of one colour.
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c + 1 < n; ++c) {
      const bool v = m.at(r, c);
      if (m.at(r, c + 1) == v && m.at(r + 1, c) == v && m.at(r + 1, c + 1) == v) score += 3;
    }
  // Rule 3: dark-light-dark-dark-dark-light-dark with four light modules on one side
  // (outside the symbol counts as light).
  static constexpr bool core[7] = {true, false, true, true, true, false, true};
  for (int pass = 0; pass < 2; ++pass)
    for (int a = 0; a < n; ++a) {
      const auto cell = [&](int b) {
        if (b < 0 || b >= n) return false;
        return pass == 0 ? m.at(a, b) : m.at(b, a);
      };
      for (int b = 0; b + 7 <= n; ++b) {
        bool match = true;
        for (int k = 0; k < 7 && match; ++k) match = cell(b + k) == core[k];
        if (!match) continue;
        bool before = true, after = true;
        for (int k = 1; k <= 4; ++k) {
          before = before && !cell(b - k);
          after = after && !cell(b + 6 + k);
        }
        if (before) score += 40;
        if (after) score += 40;
      }
    }
  // Rule 4: ten points for every full 5 % the dark share lies away from one half.
  const long total = long(n) * n;
  const long darkCount = long(std::count(m.dark.begin(), m.dark.end(), true));
  const long deviation = std::labs(darkCount * 100 - total * 50);  // percent × total
  score += int(deviation / (total * 5)) * 10;
  return score;
}

std::optional<QrMatrix> encodeQr(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kQrMaxBytes) return std::nullopt;
  // Version 0: the library takes the smallest version that holds the bytes; 8-bit mode.
  QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                   QR_ECLEVEL_L);
  if (!code) return std::nullopt;
  Grid g{code->width, {}, {}};
  const std::size_t cells = std::size_t(g.n) * std::size_t(g.n);
  g.dark.resize(cells);
  g.function.resize(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    g.dark[i] = (code->data[i] & kDarkBit) != 0;
    g.function[i] = (code->data[i] & kFunctionBit) != 0;
  }
  const int version = code->version;
  QRcode_free(code);

  // Take the encoder's mask off the data modules, then try each mask in turn.
  const int applied = readFormatMask(g);
  for (int r = 0; r < g.n; ++r)
    for (int c = 0; c < g.n; ++c)
      if (!g.isFunction(r, c) && maskHit(applied, r, c)) g.set(r, c, !g.get(r, c));
  std::optional<QrMatrix> best;
  int bestScore = 0;
  for (int mask = 0; mask < 8; ++mask) {
    Grid t = g;
    for (int r = 0; r < t.n; ++r)
      for (int c = 0; c < t.n; ++c)
        if (!t.isFunction(r, c) && maskHit(mask, r, c)) t.set(r, c, !t.get(r, c));
    writeFormat(t, formatBits(mask));
    QrMatrix candidate = toMatrix(t, version, mask);
    const int score = qrPenalty(candidate);
    if (!best || score < bestScore) {
      best = std::move(candidate);
      bestScore = score;
    }
  }
  return best;
}

void paintQrModules(QPainter& painter, const QrMatrix& m, double side) {
  if (m.size <= 0 || side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const double c = side / m.size;
  for (int r = 0; r < m.size; ++r)
    for (int k = 0; k < m.size; ++k)
      if (m.at(r, k)) painter.drawRect(QRectF(k * c, r * c, c + 0.4, c + 0.4));
  painter.restore();
}

QrCodeView::QrCodeView(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setWidth(size_);
  setHeight(size_);
  setAntialiasing(false);
}

void QrCodeView::setData(const QString& text) {
  if (text == data_ && (matrix_ || text.isEmpty())) return;
  data_ = text;
  // A new matrix for every text, so the view repaints.
  auto m = encodeQr(text.toUtf8());
  matrix_ = m ? std::make_shared<const QrMatrix>(std::move(*m)) : nullptr;
  emit dataChanged();
  update();
}

void QrCodeView::setSize(qreal side) {
  if (qFuzzyCompare(side, size_)) return;
  size_ = side;
  setWidth(side);
  setHeight(side);
  emit sizeChanged();
  update();
}

void QrCodeView::paint(QPainter* painter) {
  painter->fillRect(QRectF(0, 0, size_, size_), Qt::white);
  if (!matrix_) return;
  const double inner = size_ - 2 * kMargin;
  painter->translate(kMargin, kMargin);
  paintQrModules(*painter, *matrix_, inner);
}

}  // namespace veltrisa
