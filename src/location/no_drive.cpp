// Builds without the simulated position source: the page's positions come from the system.
#include "location/embedded_drive.h"

namespace qv {

std::string_view embedded_drive() {
  return {};
}

}  // namespace qv
