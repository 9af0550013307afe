// SHA-256 (FIPS 180-4), for the digest a game reports of its inputs while it is played: the
// digest binds the report to inputs already chosen, so it must resist a chosen preimage, which
// the cheap hashes elsewhere do not. Our own few lines because the game's three targets share
// no cryptographic library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TSha256 {
 public:
  TSha256();
  void Add(const void* data, size_t size);
  // The digest of everything added so far; the state is left as it was, so more may follow.
  std::array<uint8_t, 32> Digest() const;
  std::string HexDigest() const;

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};
