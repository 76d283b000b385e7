// semver-cli: reads lines from stdin and answers each on stdout, for the differential test
// against npm's semver. A line "A" prints "valid" or "invalid"; a line "A<TAB>B" prints -1, 0
// or 1 for the precedence of A against B (both must be valid).
#include <iostream>
#include <string>

#include "update/semver.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
      std::cout << (qv::update::parse_semver(line) ? "valid" : "invalid") << '\n';
      continue;
    }
    const auto a = qv::update::parse_semver(line.substr(0, tab));
    const auto b = qv::update::parse_semver(line.substr(tab + 1));
    if (!a || !b) {
      std::cout << "invalid\n";
      continue;
    }
    const auto order = qv::update::precedence(*a, *b);
    std::cout << (order < 0 ? -1 : order > 0 ? 1 : 0) << '\n';
  }
}
