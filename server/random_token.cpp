/*
 * Draws tokens, game tickets and seeds from getrandom(2), retrying when a call is interrupted
 * (EINTR) and throwing std::runtime_error on any other failure. RandomToken reads 64 bytes per
 * call and keeps only the bytes that map evenly onto its alphabet, so it loops until 24 characters
 * are kept. RandomTicket and RandomSeed need a fixed number of bytes and take them through
 * FillRandom.
 */
#include "random_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace starmoat::server {

namespace {

constexpr char kTokenAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kAlphabetSize = sizeof kTokenAlphabet - 1;
constexpr size_t kTokenLength = 24;

// getrandom may return fewer bytes than asked, so the loop goes on from `filled` until all `size`
// bytes are written.
void FillRandom(unsigned char* bytes, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
}

}  // namespace

std::string RandomToken() {
  std::string token;
  token.reserve(kTokenLength);
  // About 248 of every 256 bytes are kept, so one call of 64 bytes yields about 62 characters on
  // average, well over the 24 needed.
  unsigned char bytes[64];
  while (token.size() < kTokenLength) {
    const ssize_t got = getrandom(bytes, sizeof bytes, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    }
    for (ssize_t i = 0; i < got && token.size() < kTokenLength; ++i) {
      // 248 is the largest multiple of 62 that fits a byte: dropping the bytes above it keeps
      // every character equally likely.
      if (bytes[i] < 248) token.push_back(kTokenAlphabet[bytes[i] % kAlphabetSize]);
    }
  }
  return token;
}

std::string RandomTicket() {
  static constexpr char kDigits[] = "0123456789abcdef";
  unsigned char bytes[16];
  FillRandom(bytes, sizeof bytes);
  std::string ticket;
  for (const unsigned char byte : bytes) {
    // High nibble first: the byte 171 becomes "ab" (171 >> 4 = 10, 171 & 15 = 11).
    ticket.push_back(kDigits[byte >> 4]);
    ticket.push_back(kDigits[byte & 15]);
  }
  return ticket;
}

uint32_t RandomSeed() {
  unsigned char bytes[4];
  FillRandom(bytes, sizeof bytes);
  // bytes[0] is the least significant byte, so the same bytes give the same seed on any machine.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace starmoat::server
