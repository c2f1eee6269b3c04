#pragma once
// Small value and error records and the one-line text forms that logs and failure messages
// print.
#include <QException>
#include <QString>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

struct Vec3d {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3d&, const Vec3d&) = default;
};

// The shortest decimal text that reads back to the same double; whole numbers end in ".0".
QString shortestDouble(double v);

struct AccountError {
  AccountErrorKind kind = AccountErrorKind::other;
  std::optional<QString> message;
  QString toString() const;
};

struct PackError {
  PackErrorKind kind = PackErrorKind::network;
  QString message;
  QString toString() const;
  static PackError cancelledError() { return {PackErrorKind::cancelled, QStringLiteral("cancelled")}; }
  static PackError rangeNotSatisfiable() { return {PackErrorKind::network, QStringLiteral("range not satisfiable")}; }
  static PackError noPackStore() { return {PackErrorKind::offline, QStringLiteral("no pack store on this platform")}; }
};

struct PayloadError {
  PayloadProblem problem = PayloadProblem::malformed;
  QString toString() const;
};

// The camera pose of the orbit camera: focus point, azimuth, elevation (radians), radius (m).
struct OrbitPose {
  Vec3d focus;
  double az = 0, el = 0, r = 1;
  QString toString() const;
  friend bool operator==(const OrbitPose&, const OrbitPose&) = default;
};

// The handle of an open full screen in the screen registry.
struct ScreenHandle {
  QString screenName;
  QString toString() const { return QStringLiteral("host(") + screenName + QLatin1Char(')'); }
};

// Failures carried through futures: the record, thrown as an exception.
template <typename Record>
class RecordException : public QException {
 public:
  explicit RecordException(Record r) : record_(std::move(r)), what_(record_.toString().toUtf8()) {}
  void raise() const override { throw *this; }
  RecordException* clone() const override { return new RecordException(*this); }
  const char* what() const noexcept override { return what_.constData(); }
  const Record& record() const { return record_; }

 private:
  Record record_;
  QByteArray what_;
};

using AccountException = RecordException<AccountError>;
using PackException = RecordException<PackError>;
using PayloadException = RecordException<PayloadError>;

}  // namespace veltrisa
