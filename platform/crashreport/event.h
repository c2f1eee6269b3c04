#pragma once
// The report records of our crash-report client. An event and a breadcrumb are held in
// their JSON object form, with the field names of the hosted service's event format
// ("event_id", "timestamp", "level", "exception" {"values": [...]}, "breadcrumbs"
// {"values": [...]}, "user", "contexts", "extra", ...), so that what the before-send hooks see
// is exactly what leaves the device.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace veltrisa::crashreport {

using Json = nlohmann::ordered_json;

// A new event id: 32 lower-case hexadecimal digits of a random UUID.
std::string newEventId();
// The current time (or the given seconds since the epoch) as an RFC 3339 UTC text.
std::string timestampNow();
std::string timestampAt(qint64 secondsSinceEpoch);

struct Event {
  Json body = Json::object();

  // A new error event with a fresh id and the current time.
  static Event make(const std::string& level = "error");
  // Reads an event back from its JSON object form. Throws std::invalid_argument when the
  // object does not have the shape of an event (no text id, or a malformed exception,
  // message, user or breadcrumb list).
  static Event fromJson(const Json& json);
  const Json& toJson() const { return body; }

  std::string eventId() const;
  // "event" for errors, "feedback" for user feedback.
  std::string type() const;
  bool isFeedback() const { return type() == "feedback"; }

  // Adds one exception to "exception.values".
  void addException(const std::string& type, const std::string& value, const std::string& mechanism, bool handled,
                    const Json& frames = Json());
  void setMessage(const std::string& formatted) { body["message"] = Json{{"formatted", formatted}}; }
};

struct Breadcrumb {
  Json body = Json::object();

  static Breadcrumb make(const std::string& category, const std::string& message = {},
                         const std::string& type = "default");
  // Throws std::invalid_argument when the value is not an object.
  static Breadcrumb fromJson(const Json& json);
  const Json& toJson() const { return body; }

  std::string type() const;
  std::string category() const;
};

// The process's stack at the call as event frames, outermost caller first as the format
// orders them: function and module file name from the dynamic symbol table, addresses.
Json currentStackFrames(int skip = 0);

}  // namespace veltrisa::crashreport
