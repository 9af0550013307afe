// What the game asks of the world score server in the background, so that nothing waits for
// it: a ticket for the next game (its seed chosen by the server, so the server can tell one real
// game from a replay made up or reused), the progress of a game played on one, and replays that
// could not be sent after their result, tried again until the server takes them or their token
// is too old. Offline, or with the server slow, none of it holds anything up: a game starts at
// once with a local seed, and its result can still be sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TGameTicket {
  std::string Id;  // kTicketBytes raw bytes
  uint32_t Seed = 0;
};

// The routes of the world score server for these.
inline constexpr const char* kTicketPath = "/api/tickets";
inline constexpr const char* kProgressPath = "/api/progress";

// Called once a frame, on menus and in games: moves the requests on and takes their replies.
// When `wantTicket` and none is held or being asked for, asks for one (after a failure, not
// again for kTicketRetryMs).
void TicketsFrame(bool wantTicket);
inline constexpr uint32_t kTicketRetryMs = 30000;
// A ticket older than this is asked for afresh before it is used (the server keeps them for
// more than three hours).
inline constexpr uint32_t kTicketKeepMs = 60u * 60u * 1000u;

// The ticket for a game that begins now, when one is ready: it is the game's and no other's.
std::optional<TGameTicket> TakeTicket();

// A game played on `ticket` has stepped `frames` frames, with the inputs' digest `digestHex`
// (TInputDigest): told to the server in the background, unless the last report is still on its
// way (the next one will do).
void ReportProgress(const std::string& ticket, uint32_t frames, const std::string& digestHex);

// The replay of a stored result that the server did not take (no connection, or busy): kept
// in replays/unsent/ and sent again in the background every kUnsentRetryMs, until the server
// answers it (taken, or refused for good) or it is kUnsentKeepSeconds old.
void KeepUnsentReplay(const std::string& token, const std::string& replay);
inline constexpr uint32_t kUnsentRetryMs = 60000;
inline constexpr int64_t kUnsentKeepSeconds = 24 * 60 * 60;
// True when a replay upload's reply means the server is done with it (taken or refused for
// good), false when it is worth trying again.
bool UploadSettled(int status);

// The ticket request's reply, read; nullopt when it is not one.
std::optional<TGameTicket> ParseTicketReply(const std::string& body);

void ResetGameTickets();
