/*
 * Unpacks a whole Brotli stream in memory, draining the decoder through a fixed buffer into a
 * growing string.
 */
#include "assets/brotli.h"

#include <brotli/decode.h>

#include "memory/owned.h"

namespace qv {

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  const Owned<BrotliDecoderState, BrotliDecoderDestroyInstance> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::string out;
  auto next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t avail_in = compressed.size();
  char buffer[64 * 1024];
  for (;;) {
    // The output window starts over each turn, while next_in and avail_in keep the decoder's place
    // in the input.
    auto next_out = reinterpret_cast<uint8_t*>(buffer);
    size_t avail_out = sizeof buffer;
    const auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // avail_out now counts the unused bytes; the difference is what was written.
    out.append(buffer, sizeof buffer - avail_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS: return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: continue;
      default: return std::nullopt;  // error, or input ended early
    }
  }
}

}  // namespace qv
