// The asset server's request handling: query and fragment, origin, trailing "/", percent
// decoding, and the lookup with its fallbacks. Properties: the path is valid UTF-8 and never
// depends on query or fragment; every answer is one of the table's files (the frame page when
// nothing else fits) with the policy exactly on HTML answers.
#include <brotli/encode.h>

#include <array>
#include <string>

#include "assets/asset_server.h"
#include "assets/brotli.h"
#include "fuzz_check.h"

namespace {

std::string compress(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

struct Table {
  std::array<std::string, 5> keys{"/index.html", "/app.js", "/vendor/maplibre-gl.css",
                                  "/fonts/Noto Sans Regular/0-255.pbf", "/hilfe/index.html"};
  std::array<std::string, 5> packed;
  std::array<qv::EmbeddedAsset, 5> entries;
  Table() {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      packed[i] = compress("file " + keys[i]);
      entries[i] = {keys[i], packed[i]};
    }
  }
};

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Table table;
  static const qv::AssetServer server(table.entries, "http://quarvel.localhost:8080", "default-src 'self'");
  const std::string_view address = qv::fuzz::text(data, size);

  const std::string path = qv::asset_path(address);
  FUZZ_CHECK(valid_utf8(path));
  FUZZ_CHECK(qv::asset_path(std::string(address) + "?x=/../y#z") == path);
  if (address.find_first_of("?#") == std::string_view::npos)
    FUZZ_CHECK(qv::asset_path(std::string(address) + "#/etc/passwd") == path);

  const qv::HttpResponse response = server.answer(address);
  FUZZ_CHECK(response.status == 200);
  const std::string* key = nullptr;
  for (const auto& k : table.keys)
    if (response.body == "file " + k) key = &k;
  FUZZ_CHECK(key);
  const bool html = key->ends_with(".html");
  bool policy = false;
  for (const auto& header : response.headers) policy |= header.name == "Content-Security-Policy";
  FUZZ_CHECK(policy == html);
  // The file answered is the path itself or one of its fallbacks, never anything else.
  FUZZ_CHECK(*key == "/" + path || *key == "/" + path + ".html" || *key == "/" + path + "/index.html" ||
             *key == "/index.html");
  return 0;
}
