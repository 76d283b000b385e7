// Problem reports of testers, in memory: form uploads read into their fields in the order sent and
// kept with the member and the time until the reset. Nothing of a report is ever written to disk.
// Safe to use from several threads.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community.hpp"

namespace demo {

// One field of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::optional<std::string> filename;  // set for a file part
  std::string content_type;             // of the part; "" when not given
  std::string value;
};

// The boundary of "multipart/form-data; boundary=..." (quoted or not, 1 to 70 characters);
// nothing for any other type.
std::optional<std::string> multipart_boundary(std::string_view content_type);
// The parts of a body in the order sent; nothing when the body does not follow the format
// (missing delimiter or end, a part without headers end or without a field name).
std::optional<std::vector<FormPart>> parse_multipart(std::string_view body, std::string_view boundary);

struct ProblemReport {
  int id = 0;
  int account = 0;
  std::string email;
  std::vector<FormPart> parts;
  WallTime at{};
};

class ProblemReports {
 public:
  int add(ProblemReport report);
  std::vector<ProblemReport> list() const;
  void clear();
  // The member's account is gone: their reports go with it.
  void forget(int account);

 private:
  mutable std::mutex mutex_;
  std::vector<ProblemReport> reports_;
  int next_id_ = 1;
};

}  // namespace demo
