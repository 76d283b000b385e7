#pragma once
// Owning pointers for the handles C libraries hand out (curl, ICU, brotli, zlib, ...).
#include <memory>

namespace qv {

// Releases a handle with the function its library gives for it.
template <auto Free>
struct FreeWith {
  void operator()(auto* handle) const { Free(handle); }
};
// A T* released with Free when its owner goes, on every path out.
template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace qv
