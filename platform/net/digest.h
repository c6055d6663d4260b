// SHA-256, for the proof of a player's secret: the session's roster carries the digest, which lets
// the member that takes over the hub recognise the secret without being able to present it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::net {

using Digest32 = std::array<std::uint8_t, 32>;

Digest32 sha256(const void* data, std::size_t size);

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool sameDigest(const Digest32& a, const Digest32& b);

}  // namespace platform::net
