/*
 * Carries method calls by channel name to handlers registered in one shared Messenger, and brings
 * their replies back. MethodChannel offers a callback form and a future form, the second built on
 * the first. Both go through Messenger::send, which defers the call to the event loop, so no
 * handler runs inside invokeMethod.
 */
#include "platform/engine/method_channel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace veltrisa::engine {

const char* ChannelError::what() const noexcept {
  // The text is built on the first call and kept in the object, because the returned pointer must
  // outlive this function.
  if (what_.isEmpty()) {
    QString text;
    if (reply_.kind == MethodReply::Kind::notImplemented)
      text = QStringLiteral("MissingPluginException(No implementation found on channel %1)").arg(channel_);
    else
      text = QStringLiteral("PlatformException(%1, %2)").arg(reply_.code, reply_.message);
    what_ = text.toUtf8();
  }
  return what_.constData();
}

Messenger& Messenger::instance() {
  static Messenger m;
  return m;
}

void Messenger::setHandler(const QString& channel, MethodHandler handler) {
  if (handler)
    handlers_.insert(channel, std::move(handler));
  else
    handlers_.remove(channel);
}

bool Messenger::hasHandler(const QString& channel) const { return handlers_.contains(channel); }

void Messenger::send(const QString& channel, MethodCall call, ReplyCallback callback) {
  // Deliver later, as a message crossing to the host would be; the answer is given once.
  auto once = std::make_shared<bool>(false);
  // The flag is shared because this callback gets copied; with a flag per copy, each copy could
  // answer once.
  ReplyCallback answerOnce = [once, callback = std::move(callback)](MethodReply reply) {
    if (*once) return;
    *once = true;
    if (callback) callback(std::move(reply));
  };
  // The handler is looked up on delivery, so one set after send but before the event loop runs
  // still gets the call, and one removed in between does not.
  QTimer::singleShot(0, QCoreApplication::instance(), [this, channel, call = std::move(call), answerOnce]() {
    auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd()) {
      answerOnce(MethodReply::notImplemented());
      return;
    }
    MethodHandler handler = *it;  // a copy: the handler may replace itself
    handler(call, answerOnce);
  });
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback callback) const {
  messenger_->send(name_, MethodCall{method, arguments}, std::move(callback));
}

QFuture<QVariant> MethodChannel::invokeMethod(const QString& method, const QVariant& arguments) const {
  // QPromise can only be moved, while send copies the callback along with answerOnce, so the
  // lambda holds it by shared pointer. If a handler drops its reply callback unanswered, the last
  // reference goes and QPromise cancels the future.
  auto promise = std::make_shared<QPromise<QVariant>>();
  QFuture<QVariant> future = promise->future();
  promise->start();
  invokeMethod(method, arguments, [promise, name = name_](MethodReply reply) {
    if (reply.kind == MethodReply::Kind::success) {
      promise->addResult(reply.value);
    } else {
      // Any reply other than success, a missing handler included, is rethrown as a ChannelError
      // when the caller asks the future for its result.
      promise->setException(ChannelError(name, reply));
    }
    promise->finish();
  });
  return future;
}

}  // namespace veltrisa::engine
