// Tokens handed out by the token request, and game tickets with their seeds: drawn from the
// kernel's random source.
#pragma once

#include <cstdint>
#include <string>

namespace starmoat::server {

// 24 characters from [A-Za-z0-9], each drawn uniformly with getrandom(2): about 142 random
// bits, far beyond guessing. Throws std::runtime_error if the kernel refuses.
std::string RandomToken();

// A game ticket: 128 random bits as 32 lowercase hex digits. Throws as RandomToken.
std::string RandomTicket();

// A game's seed: 32 random bits. Throws as RandomToken.
uint32_t RandomSeed();

}  // namespace starmoat::server
