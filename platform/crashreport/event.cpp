/*
 * Builds and checks the JSON records for events and breadcrumbs, and captures stack frames for
 * them. make starts a record with the current time, fromJson accepts a stored one after checking
 * its shape, and both keep everything in body, from which the accessors read. Frames from
 * currentStackFrames have the array form that addException takes.
 */
#include "platform/crashreport/event.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <cstdlib>
#include <stdexcept>

namespace veltrisa::crashreport {

std::string newEventId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

std::string timestampAt(qint64 secondsSinceEpoch) {
  // Qt writes UTC with a trailing Z, so 0 becomes "1970-01-01T00:00:00Z".
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate).toStdString();
}

std::string timestampNow() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

namespace {
// A missing key and a value of another type both give an empty text, so the accessors do not throw
// on odd records.
std::string textAt(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}
}  // namespace

Event Event::make(const std::string& level) {
  Event e;
  e.body["event_id"] = newEventId();
  e.body["timestamp"] = timestampNow();
  e.body["level"] = level;
  return e;
}

// Checks only the id and the members named below; anything else in the object is copied
// unexamined. A null user passes, while a null exception or breadcrumbs member is refused.
Event Event::fromJson(const Json& json) {
  require(json.is_object(), "event is not an object");
  auto id = json.find("event_id");
  require(id != json.end() && id->is_string() && !id->get<std::string>().empty(), "event has no id");
  if (auto m = json.find("message"); m != json.end())
    require(m->is_object() || m->is_string(), "malformed message");
  if (auto u = json.find("user"); u != json.end()) require(u->is_object() || u->is_null(), "malformed user");
  // addException indexes into "exception" and "values", and indexing a text or number by key would
  // throw there, so the shape is settled here.
  if (auto ex = json.find("exception"); ex != json.end()) {
    require(ex->is_object(), "malformed exception");
    auto values = ex->find("values");
    require(values != ex->end() && values->is_array(), "malformed exception values");
    for (const Json& v : *values) require(v.is_object(), "malformed exception value");
  }
  if (auto b = json.find("breadcrumbs"); b != json.end()) {
    require(b->is_object(), "malformed breadcrumbs");
    auto values = b->find("values");
    require(values != b->end() && values->is_array(), "malformed breadcrumb values");
  }
  Event e;
  e.body = json;
  return e;
}

std::string Event::eventId() const { return textAt(body, "event_id"); }

// Event::make sets no "type", so a missing one has to count as an ordinary event.
std::string Event::type() const {
  const std::string t = textAt(body, "type");
  return t.empty() ? "event" : t;
}

void Event::addException(const std::string& type, const std::string& value, const std::string& mechanism,
                         bool handled, const Json& frames) {
  Json ex = {{"type", type}, {"value", value}, {"mechanism", {{"type", mechanism}, {"handled", handled}}}};
  // The default frames argument is null, and an empty list is treated alike: the exception then
  // carries no "stacktrace" member at all.
  if (frames.is_array() && !frames.empty()) ex["stacktrace"] = Json{{"frames", frames}};
  // Indexing creates the missing members as null on the first call; the null then becomes an
  // array, and later calls append to it.
  Json& values = body["exception"]["values"];
  if (!values.is_array()) values = Json::array();
  values.push_back(std::move(ex));
}

Breadcrumb Breadcrumb::make(const std::string& category, const std::string& message, const std::string& type) {
  Breadcrumb b;
  b.body["timestamp"] = timestampNow();
  b.body["type"] = type;
  b.body["category"] = category;
  if (!message.empty()) b.body["message"] = message;
  b.body["level"] = "info";
  return b;
}

Breadcrumb Breadcrumb::fromJson(const Json& json) {
  require(json.is_object(), "breadcrumb is not an object");
  Breadcrumb b;
  b.body = json;
  return b;
}

std::string Breadcrumb::type() const { return textAt(body, "type"); }
std::string Breadcrumb::category() const { return textAt(body, "category"); }

// Entry 0 of the backtrace is this function, so it is left out even when skip is 0. With n = 5 and
// skip = 1 the loop takes entries 4, 3 and 2. On a stack deeper than 64 calls the outermost
// callers are missing.
Json currentStackFrames(int skip) {
  void* addresses[64];
  const int n = backtrace(addresses, 64);
  Json frames = Json::array();
  // Innermost first from backtrace(); the event format lists the outermost caller first.
  for (int i = n - 1; i >= 1 + skip; --i) {
    Json f = Json::object();
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<quintptr>(addresses[i])));
    f["instruction_addr"] = hex;
    Dl_info info{};
    // When no module is found for the address, the frame keeps just "instruction_addr".
    if (dladdr(addresses[i], &info)) {
      if (info.dli_sname) {
        int status = 0;
        // Plain C names fail to demangle and are stored as they stand. The result comes from
        // malloc, hence the free, which accepts null; the JSON has its own copy by then.
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        f["function"] = status == 0 && demangled ? demangled : info.dli_sname;
        std::free(demangled);
      }
      // Only the module's file name: its folder may name the user's home.
      if (info.dli_fname) f["package"] = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName().toStdString();
      // The load address lets a reader work out the offset in the module: 0x5010 in an image at
      // 0x5000 is offset 0x10.
      if (info.dli_fbase) {
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<quintptr>(info.dli_fbase)));
        f["image_addr"] = hex;
      }
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace veltrisa::crashreport
