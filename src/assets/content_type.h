#pragma once
#include <string_view>

namespace qv {

// The type recognised from a well-known file signature at the start of `bytes`
// (images, fonts, archives, media, documents); empty when none is recognised.
std::string_view sniff_content_type(std::string_view bytes);

// The type for an answer: the file signature first (never for ".svg" paths), then the
// extension of the requested path.
std::string_view content_type_for(std::string_view requested_path, std::string_view bytes);

}  // namespace qv
