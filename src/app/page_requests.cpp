/*
 * Parses a request from the page, runs the handler registered under its name and sends the outcome
 * back as a script call carrying the request's id. Each reply remembers the document count at the
 * time of asking, and every page event but loaded raises that count, so a late answer finds a
 * different number and is dropped. Replies share ownership of the object, so it must already be
 * held by a shared_ptr when a known request arrives.
 */
#include "app/page_requests.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <utility>

#include "navigation/navigation_policy.h"

namespace qv {
namespace {

using nlohmann::json;

// The start script counts its ids from 1; anything else is no id of it.
bool is_request_id(const json& id) {
  if (!id.is_number()) return false;
  const double n = id.get<double>();
  // Up to 2^53 - 1 a double holds every whole number exactly, so the later cast to an integer
  // loses nothing: 3.0 passes, while 0, 2.5 and 1e16 do not.
  return n >= 1 && n <= 9007199254740991.0 && std::floor(n) == n;
}

}  // namespace

PageRequests::PageRequests(platform::Platform& platform, RequestTable handlers)
    : platform_(platform), handlers_(std::move(handlers)) {}

void PageRequests::message(const std::string& page_address, const std::string& text) {
  if (!is_asset_scheme_page(page_address)) return;
  // With exceptions turned off, unreadable text becomes a discarded value, which is no object and
  // is dropped by the next test.
  const json request = json::parse(text, nullptr, false);
  if (!request.is_object() || !request.contains("id") || !is_request_id(request["id"])) return;
  if (!request.contains("name") || !request["name"].is_string()) return;

  const auto id = static_cast<std::uint64_t>(request["id"].get<double>());
  const auto name = request["name"].get<std::string>();
  const auto handler = handlers_.find(name);
  if (handler == handlers_.end()) return answer(page_, id, PageAnswer::error("Unbekannte Anfrage: " + name));

  const std::string data = request.contains("daten") ? request["daten"].dump() : "null";
  // Shared by all copies of the reply, so when a handler answers and then throws, the error from
  // the catch below is ignored.
  auto given = std::make_shared<bool>(false);
  Reply reply = [self = shared_from_this(), page = page_, id, given](PageAnswer a) {
    if (std::exchange(*given, true)) return;
    self->answer(page, id, a);
  };
  try {
    handler->second(data, reply);
  } catch (const std::exception&) {
    // A handler's fault must not end the shell; the page learns that its question failed.
    reply(PageAnswer::error("Die Anfrage " + name + " ist fehlgeschlagen."));
  }
}

void PageRequests::page_event(platform::PageEvent event) {
  if (event != platform::PageEvent::loaded) ++page_;
}

void PageRequests::answer(std::uint64_t page, std::uint64_t id, const PageAnswer& answer) {
  if (page != page_) return;
  json reply;
  if (answer.failed) {
    reply["fehler"] = answer.text;
  } else {
    json result = json::parse(answer.text, nullptr, false);
    if (result.is_discarded()) reply["fehler"] = "Die Anwendung gab keine lesbare Antwort.";
    else reply["ergebnis"] = std::move(result);
  }
  // Escaped to ASCII, the JSON text is also a JavaScript expression.
  platform_.run_page_script("window.qvSchale?.antwort(" + std::to_string(id) + ", " +
                            reply.dump(-1, ' ', true, json::error_handler_t::replace) + ");");
}

}  // namespace qv
