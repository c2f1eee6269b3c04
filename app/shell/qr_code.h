#pragma once
// QR codes of the links a person hands on: the UTF-8 bytes in 8-bit byte mode, error
// correction level L, the smallest version that holds them, and of the eight masks the one
// with the lowest penalty score (the lower number on equal scores). The encoder library
// lays out the symbol; the mask is chosen here, so the choice does not depend on the
// library's own scoring. `QrCodeView` draws the symbol in a white square.
#include <QByteArray>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace veltrisa {

struct QrMatrix {
  int size = 0;                 // modules per side
  int version = 0;              // 1..40
  int mask = 0;                 // 0..7
  std::vector<bool> dark;       // row-major, size × size
  bool at(int row, int col) const { return dark[std::size_t(row) * std::size_t(size) + std::size_t(col)]; }
};

// Byte capacity of version 40 at level L: a longer text gets no code.
inline constexpr int kQrMaxBytes = 2953;

// The symbol of the bytes; none when they do not fit version 40.
std::optional<QrMatrix> encodeQr(const QByteArray& bytes);

// The penalty score of a finished symbol (the four rules: runs, blocks, finder-like
// patterns, dark share).
int qrPenalty(const QrMatrix& m);

// Black squares of the dark modules over a canvas of `side` × `side` (light modules are
// left to the background); each square overlaps its right and lower neighbours by 0.4.
void paintQrModules(QPainter& painter, const QrMatrix& m, double side);

class QrCodeView : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
  // The side of the white square, logical pixels.
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
  // True when the text does not fit a QR code (the view then shows the notice instead).
  Q_PROPERTY(bool tooLong READ tooLong NOTIFY dataChanged)
  Q_PROPERTY(int moduleCount READ moduleCount NOTIFY dataChanged)
 public:
  static constexpr double kMargin = 13.75;

  explicit QrCodeView(QQuickItem* parent = nullptr);

  QString data() const { return data_; }
  void setData(const QString& text);
  qreal size() const { return size_; }
  void setSize(qreal side);
  bool tooLong() const { return !matrix_; }
  int moduleCount() const { return matrix_ ? matrix_->size : 0; }
  std::shared_ptr<const QrMatrix> matrix() const { return matrix_; }

  void paint(QPainter* painter) override;

 signals:
  void dataChanged();
  void sizeChanged();

 private:
  QString data_;
  qreal size_ = 220;
  std::shared_ptr<const QrMatrix> matrix_;
};

}  // namespace veltrisa
