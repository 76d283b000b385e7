#pragma once
// Answers every request to the internal origin from the embedded, compressed asset table.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded.h"
#include "platform/http_response.h"

namespace qv {

class AssetServer {
 public:
  // `origin` is the internal origin as the page sees it (quarvel://localhost or
  // http://quarvel.localhost:PORT); `policy` goes on every HTML answer.
  AssetServer(std::span<const EmbeddedAsset> table, std::string origin, std::string policy);

  // `address` is the full request address, or just its path.
  HttpResponse answer(std::string_view address) const;

  const std::string& origin() const { return origin_; }

 private:
  const EmbeddedAsset* find(std::string_view key_without_slash) const;

  std::span<const EmbeddedAsset> table_;
  std::string origin_;
  std::string policy_;
};

// The request path as the table sees it: query and fragment cut off, origin removed, one
// trailing "/" dropped, percent-decoded as UTF-8, leading "/" dropped; "index.html" when empty.
std::string asset_path(std::string_view address);

}  // namespace qv
