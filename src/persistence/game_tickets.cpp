/*
 * Runs the client side of game tickets and replay uploads as non-blocking HTTP requests, driven
 * once a frame by TicketsFrame. While a ticket is wanted, it asks the score server for one and
 * holds it until TakeTicket takes it or it outlives kTicketKeepMs; after a failed answer it waits
 * kTicketRetryMs before asking again. ReportProgress keeps at most one progress report under way.
 * KeepUnsentReplay saves replays as "<unix seconds>-<hex token>.smr" in the unsent folder; these
 * are uploaded oldest first while idle, one at a time, and each is removed once UploadSettled
 * accepts its status. All state sits in file-level variables, where a request id of 0 means none
 * is under way.
 */
#include "persistence/game_tickets.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "persistence/replay_store.h"
#include "persistence/score_submission.h"
#include "platform/file_places.h"
#include "platform/platform.h"
#include "replay/hex_text.h"
#include "replay/replay_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnsentFolder = "unsent";
// A background request that has not been answered by then has failed; the next one tries again.
constexpr uint32_t kTicketTimeoutMs = 5000;
constexpr uint32_t kReportTimeoutMs = 3000;
constexpr uint32_t kUploadTimeoutMs = 10000;

platform::Platform& Os() { return platform::Services(); }
// Without a clock every reading is 0, so elapsed times computed from it stay 0.
uint32_t Now() { return Os().clock ? Os().clock->TickCount() : 0; }

// since is what the kTicketKeepMs expiry is measured from.
struct Held {
  TGameTicket ticket;
  uint32_t since = 0;  // the clock when it came
};

std::optional<Held> Ticket;
uint32_t TicketAsked = 0;     // the request under way, or 0
bool TicketFailed = false;    // the last request failed at TicketFailedAt
uint32_t TicketFailedAt = 0;
uint32_t ReportAsked = 0;
uint32_t UploadAsked = 0;
std::string UploadFile;       // the unsent replay being sent now
bool UnsentLooked = false;    // the folder was looked at since the program began
uint32_t UnsentLookedAt = 0;

platform::HttpRequest Request(const std::string& pathAndQuery, uint32_t timeoutMs) {
  platform::HttpRequest request;
  request.url = ScoreServerUrl(pathAndQuery);
  request.headers = {{"User-Agent", "Starmoat"}};
  request.timeoutMs = timeoutMs;
  // The connect timeout never exceeds the whole request's, e.g. a report uses
  // min(SubmitConnectTimeoutMs, 3000).
  request.connectTimeoutMs = std::min(SubmitConnectTimeoutMs, timeoutMs);
  return request;
}

// The text of "key": "value" or the digits of "key": N in a flat JSON object.
std::optional<std::string_view> JsonField(std::string_view body, std::string_view key) {
  // Finds the first occurrence of the quoted key anywhere in body, then requires a colon after
  // optional whitespace. A string value runs to the next double quote; otherwise the leading
  // digits are returned, which may be none, e.g. "seed": -3 gives an empty view.
  const std::string quoted = "\"" + std::string(key) + "\"";
  size_t at = body.find(quoted);
  if (at == std::string_view::npos) return std::nullopt;
  at = body.find_first_not_of(" \t\r\n", at + quoted.size());
  if (at == std::string_view::npos || body[at] != ':') return std::nullopt;
  at = body.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  if (body[at] == '"') {
    const size_t end = body.find('"', at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return body.substr(at + 1, end - at - 1);
  }
  const size_t end = body.find_first_not_of("0123456789", at);
  return body.substr(at, (end == std::string_view::npos ? body.size() : end) - at);
}

fs::path UnsentFolder() { return fs::path(ReplayPath(kUnsentFolder)); }

// The oldest unsent replay still worth sending; too old ones are removed on the way.
std::optional<fs::path> NextUnsent() {
  std::error_code ec;
  std::optional<fs::path> oldest;
  int64_t oldestTime = 0;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Files are ordered by the seconds in their name, not by file-system times: "100-ab12.smr"
  // counts as saved at 100. Names without leading digits and a dash, or without the .smr
  // extension, are skipped.
  for (fs::directory_iterator it(UnsentFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int64_t saved = 0;
    const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), saved);
    if (error != std::errc() || *stop != '-' || it->path().extension() != ".smr") continue;
    // Anything older than kUnsentKeepSeconds is deleted instead of sent.
    if (now - saved > kUnsentKeepSeconds) {
      fs::remove(it->path(), ec);
      ec.clear();
      continue;
    }
    // Only a strictly older time replaces the current choice, so among equal times the first file
    // met wins.
    if (!oldest || saved < oldestTime) {
      oldest = it->path();
      oldestTime = saved;
    }
  }
  return oldest;
}

void SendNextUnsent() {
  platform::IHttpClient* http = Os().http;
  const std::optional<fs::path> next = NextUnsent();
  if (!http || !next) return;
  const std::string name = next->stem().string();
  // The token is the hex after the first dash of the stem. A file whose token cannot be read, or
  // whose contents are empty, is deleted because it can never be sent.
  const std::optional<std::string> token = BytesFromHex(name.substr(name.find('-') + 1));
  std::ifstream in(*next, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  if (!token || token->empty() || bytes.empty()) {
    fs::remove(*next, ec);
    return;
  }
  // UploadFile keeps the path so that UnsentStep can delete the file once the upload settles.
  UploadFile = next->string();
  UploadAsked = http->Begin(Request(kReplayUploadPath + QueryText(*token), kUploadTimeoutMs), &bytes);
}

void TicketStep(bool wantTicket) {
  platform::IHttpClient* http = Os().http;
  if (!http) return;
  if (TicketAsked) {
    if (std::optional<platform::HttpResponse> reply = http->Poll(TicketAsked)) {
      TicketAsked = 0;
      std::optional<TGameTicket> ticket = reply->ok ? ParseTicketReply(reply->body) : std::nullopt;
      // TicketFailedAt is stamped on success too, but it is read only while TicketFailed is set.
      TicketFailed = !ticket;
      TicketFailedAt = Now();
      if (ticket) Ticket = Held{*ticket, Now()};
    }
  }
  // The unsigned difference still gives the elapsed time when TickCount wraps: since 0xFFFFFF00
  // and now 0x100 give 0x200.
  if (Ticket && static_cast<uint32_t>(Now() - Ticket->since) > kTicketKeepMs) Ticket.reset();
  // A request starts only when a ticket is wanted, none is held and none is under way.
  if (!wantTicket || Ticket || TicketAsked) return;
  if (TicketFailed && static_cast<uint32_t>(Now() - TicketFailedAt) < kTicketRetryMs) return;
  TicketAsked = http->Begin(Request(kTicketPath, kTicketTimeoutMs), nullptr);
}

void UnsentStep(bool idle) {
  platform::IHttpClient* http = Os().http;
  if (!http) return;
  // Only one upload runs at a time; while one is under way, the folder is not looked at.
  if (UploadAsked) {
    if (std::optional<platform::HttpResponse> reply = http->Poll(UploadAsked)) {
      UploadAsked = 0;
      // A status UploadSettled rejects, such as 429, leaves the file for another try once
      // kUnsentRetryMs has passed.
      if (UploadSettled(reply->status)) {
        std::error_code ec;
        fs::remove(UploadFile, ec);
        // The next one at once: the server is there.
        UnsentLooked = false;
      }
    }
    return;
  }
  if (!idle) return;
  if (UnsentLooked && static_cast<uint32_t>(Now() - UnsentLookedAt) < kUnsentRetryMs) return;
  UnsentLooked = true;
  UnsentLookedAt = Now();
  SendNextUnsent();
}

}  // namespace

std::optional<TGameTicket> ParseTicketReply(const std::string& body) {
  const std::optional<std::string_view> id = JsonField(body, "ticket");
  const std::optional<std::string_view> seed = JsonField(body, "seed");
  if (!id || !seed || id->size() != 2 * kTicketBytes || seed->empty()) return std::nullopt;
  std::optional<std::string> bytes = BytesFromHex(*id);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(seed->data(), seed->data() + seed->size(), value);
  // The seed is parsed as 64 bits, so a value above UINT32_MAX is rejected rather than cut down.
  // The end check rejects a quoted seed such as "12a".
  if (!bytes || error != std::errc() || end != seed->data() + seed->size() || value > UINT32_MAX) {
    return std::nullopt;
  }
  // All zero means "no ticket" in a replay: such a ticket could never be checked.
  if (*bytes == std::string(kTicketBytes, '\0')) return std::nullopt;
  return TGameTicket{std::move(*bytes), static_cast<uint32_t>(value)};
}

void TicketsFrame(bool wantTicket) {
  TicketStep(wantTicket);
  platform::IHttpClient* http = Os().http;
  // A report's answer is collected only to free the slot; its content is not read.
  if (http && ReportAsked && http->Poll(ReportAsked)) ReportAsked = 0;
  // Old replays go while no game is played: a game's own requests come first.
  UnsentStep(wantTicket);
}

// Taking the ticket empties the slot, so the next frame that wants a ticket asks for a new one.
std::optional<TGameTicket> TakeTicket() {
  if (!Ticket) return std::nullopt;
  TGameTicket ticket = std::move(Ticket->ticket);
  Ticket.reset();
  return ticket;
}

void ReportProgress(const std::string& ticket, uint32_t frames, const std::string& digestHex) {
  platform::IHttpClient* http = Os().http;
  // A report made while the previous one is still unanswered is dropped, not queued.
  if (!http || ReportAsked) return;
  // A static empty body outlives the call, whereas the ticket request passes no body at all.
  static const std::string kNoBody;
  ReportAsked = http->Begin(Request(std::string(kProgressPath) + "?ticket=" + HexText(ticket) +
                                        "&frames=" + std::to_string(frames) + "&digest=" + digestHex,
                                    kReportTimeoutMs),
                            &kNoBody);
}

bool UploadSettled(int status) {
  // 202 taken; 400, 404, 409 and 413 will never change. 429, 503 and the rest: later.
  return status == 202 || status == 200 || status == 400 || status == 404 || status == 409 ||
         status == 413;
}

void KeepUnsentReplay(const std::string& token, const std::string& replay) {
  // Nothing is kept for an empty token or replay, or when the config folder cannot be made.
  if (token.empty() || replay.empty()) return;
  std::string why;
  if (!platform::MakeConfigFolder(why)) return;
  std::error_code ec;
  fs::create_directories(UnsentFolder(), ec);
  // The time and hex token in this name are what NextUnsent and SendNextUnsent read back.
  SaveReplay(std::string(kUnsentFolder) + "/" + std::to_string(std::time(nullptr)) + "-" + HexText(token) + ".smr",
             replay);
}

// Forgets any request ids under way without polling them, along with the held ticket and the
// unsent-folder timing.
void ResetGameTickets() {
  Ticket.reset();
  TicketAsked = 0;
  TicketFailed = false;
  TicketFailedAt = 0;
  ReportAsked = 0;
  UploadAsked = 0;
  UploadFile.clear();
  UnsentLooked = false;
  UnsentLookedAt = 0;
}
