// Bytes as lowercase hex digits and back: how tickets, digests and names travel in URLs, JSON
// and the replay checker's one-line answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string HexText(std::string_view bytes);
// nullopt unless every two characters are hex digits (either case).
std::optional<std::string> BytesFromHex(std::string_view hex);
