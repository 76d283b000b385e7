#pragma once
// An answer to one web-view request, as the shell's own code gives it.
#include <string>
#include <vector>

namespace qv {

struct Header {
  std::string name;
  std::string value;
};

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<Header> headers;  // besides Content-Type
  std::string body;
};

}  // namespace qv
