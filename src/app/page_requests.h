#pragma once
// The page's questions to the shell. The start script (page_requests.js) posts
// {"id": n, "name": "...", "daten": ...} on one channel and holds a promise for it; the shell
// answers that id, now or later, with a result or an error by calling the script's
// qvSchale.antwort in the page. Only the front end's own page may ask. Lives on the event loop's
// thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace qv {

// A handler's answer: a JSON text for the page, or the message of the Error its promise
// rejects with.
struct PageAnswer {
  static PageAnswer result(std::string json) { return {std::move(json), false}; }
  static PageAnswer error(std::string message) { return {std::move(message), true}; }
  std::string text;
  bool failed = false;
};

// Takes a handler's answer; only its first call counts.
using Reply = std::function<void(PageAnswer answer)>;
// Answers a request through `reply`, at once or later, on the event loop's thread. `data` is the
// request's JSON data ("null" when it has none).
using RequestHandler = std::function<void(const std::string& data, Reply reply)>;
using RequestTable = std::map<std::string, RequestHandler, std::less<>>;

class PageRequests : public std::enable_shared_from_this<PageRequests> {
 public:
  static constexpr const char* kChannel = "qvFrage";

  PageRequests(platform::Platform& platform, RequestTable handlers);

  // A message on kChannel from the page at `page_address`. One from another page, or one that
  // is no request, runs no handler and gets no answer; an unknown name gets an error.
  void message(const std::string& page_address, const std::string& text);

  // Answers still due to a page that has been replaced (or whose process ended) go nowhere.
  void page_event(platform::PageEvent event);

 private:
  void answer(std::uint64_t page, std::uint64_t id, const PageAnswer& answer);

  platform::Platform& platform_;
  RequestTable handlers_;
  std::uint64_t page_ = 0;  // counts the documents the window has shown
};

}  // namespace qv
