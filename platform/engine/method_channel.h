#pragma once
// Method channels between the app library and the host: a named channel carries calls of
// a method with one argument value and answers them once with a value, an error or "not
// implemented". Values are plain data (text, numbers, booleans, lists, maps, null) copied
// across; calls are delivered and answered on the UI thread's event loop.
#include <QException>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace veltrisa::engine {

struct MethodCall {
  QString method;
  QVariant arguments;
};

struct MethodReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  QVariant value;     // success
  QString code;       // error
  QString message;    // error
  QVariant details;   // error

  static MethodReply success(QVariant v) { return {Kind::success, std::move(v), {}, {}, {}}; }
  static MethodReply error(QString code, QString message = {}, QVariant details = {}) {
    return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
  }
  static MethodReply notImplemented() { return {}; }
};

using ReplyCallback = std::function<void(MethodReply)>;
using MethodHandler = std::function<void(const MethodCall&, ReplyCallback)>;

// What a caller's future fails with. `missing` is set when nothing answers the channel or
// the handler does not implement the method.
class ChannelError : public QException {
 public:
  ChannelError(QString channel, MethodReply reply) : channel_(std::move(channel)), reply_(std::move(reply)) {}
  void raise() const override { throw *this; }
  ChannelError* clone() const override { return new ChannelError(*this); }
  const char* what() const noexcept override;
  bool missing() const { return reply_.kind == MethodReply::Kind::notImplemented; }
  const MethodReply& reply() const { return reply_; }
  const QString& channel() const { return channel_; }

 private:
  QString channel_;
  MethodReply reply_;
  mutable QByteArray what_;
};

// The registry of channel handlers: the host side registers, the app side invokes.
class Messenger {
 public:
  static Messenger& instance();
  void setHandler(const QString& channel, MethodHandler handler);  // empty handler removes
  bool hasHandler(const QString& channel) const;
  // Delivers the call on the next turn of the event loop; the callback is called once.
  void send(const QString& channel, MethodCall call, ReplyCallback callback);

 private:
  QHash<QString, MethodHandler> handlers_;
};

class MethodChannel {
 public:
  explicit MethodChannel(QString name, Messenger& messenger = Messenger::instance())
      : name_(std::move(name)), messenger_(&messenger) {}
  const QString& name() const { return name_; }
  void setMethodCallHandler(MethodHandler handler) { messenger_->setHandler(name_, std::move(handler)); }
  // Resolves with the success value; fails with ChannelError for an error or a missing
  // implementation.
  QFuture<QVariant> invokeMethod(const QString& method, const QVariant& arguments = {}) const;
  void invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback callback) const;

 private:
  QString name_;
  Messenger* messenger_;
};

}  // namespace veltrisa::engine
