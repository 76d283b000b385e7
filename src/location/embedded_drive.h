#pragma once
// The drive of the simulated position source (the world generator's fahrt.json), built in only
// when the build has that source (CMake option QV_SIMULATED_POSITION); empty otherwise.
#include <string_view>

namespace qv {

std::string_view embedded_drive();

}  // namespace qv
