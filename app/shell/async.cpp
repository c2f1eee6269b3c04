/*
 * Builds an already finished future that carries an error text as a std::runtime_error, which
 * errorOf can read back.
 */
#include "app/shell/async.h"

#include <QPromise>
#include <stdexcept>

namespace veltrisa::async {

QFuture<void> failed(const QString& error) {
  QPromise<void> p;
  QFuture<void> f = p.future();
  p.start();
  p.setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
  p.finish();
  return f;
}

}  // namespace veltrisa::async
