# Writes OUT, a C++ source that defines qv::embedded_drive() with the text of IN (fahrt.json).
file(READ ${IN} text)
if(text MATCHES "\\)qvdrive\"")
  message(FATAL_ERROR "${IN} contains the closing delimiter of the embedded text")
endif()
file(WRITE ${OUT}.tmp "// Generated from ${IN} by src/location/embed_drive.cmake.
#include \"location/embedded_drive.h\"

namespace qv {

std::string_view embedded_drive() {
  static constexpr char kText[] = R\"qvdrive(${text})qvdrive\";
  return {kText, sizeof kText - 1};
}

}  // namespace qv
")
file(RENAME ${OUT}.tmp ${OUT})
