/*
 * Runs the HTTP front on a single-threaded event loop. Loop holds the acceptor, the worker pool,
 * the score, replay and ticket handlers and the router, and registers every route when it is
 * built. Accepted sockets go through two limits, total and per address; those over a limit get one
 * short answer and are closed, the rest become HttpConnection objects tracked in open. Bind must
 * listen before Run can accept anything. Stop posts BeginStop onto the loop, and Run returns once
 * the last connection has closed and the workers have been joined.
 */
#include "http_front.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "http_connection.h"
#include "http_router.h"
#include "replay_routes.h"
#include "ticket_routes.h"
#include "web_text.h"

namespace starmoat::server {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// The static mutex keeps each line and its newline together when callers run on different threads.
// Flushing puts every line out at once, even when stdout is a pipe.
void WriteToStdout(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Only status, content type and body are carried over. Headers and cache control keep the defaults
// of HttpAnswer, and routes add their own headers afterwards.
HttpAnswer FromReply(const Reply& reply) {
  HttpAnswer answer;
  answer.status = reply.status;
  answer.content_type = reply.content_type;
  answer.body = reply.body;
  return answer;
}

// Asio opens and accepts sockets without close-on-exec; the replay checks' children must not
// hold them (a child holding the listening socket keeps a restarted server off its port).
void CloseOnExec(int fd) {
  // If reading the flags fails, the descriptor is left as it is.
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Every connection is a file descriptor: the soft limit is raised as far as the hard one
// allows, and the connection limit kept below it with room for the store's own files.
int ConnectionsTheFileLimitAllows(int wanted) {
  // Descriptors kept back for the store and everything else besides the connections.
  constexpr rlim_t kSpare = 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  // Raised only when the soft limit is finite and below the hard one.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    // Capped at 1048576 even when the hard limit is larger or infinite.
    raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 20);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return wanted;
  // With a soft limit of 1024, room is 960. With 100, which is not over 128, room is half of it,
  // 50.
  const rlim_t room = limit.rlim_cur > 2 * kSpare ? limit.rlim_cur - kSpare : limit.rlim_cur / 2;
  // For example, 2000 wanted under a 1024 limit gives 960. The result is never below 1.
  return static_cast<int>(std::max<rlim_t>(1, std::min<rlim_t>(wanted, room)));
}

}  // namespace

// Members are built in their declaration order. options comes first so that the constructor's
// later initialisers and lambdas can read it, and shared comes after the router and workers it
// refers to.
struct HttpFront::Loop {
  Loop(Store& scores, FrontOptions front_options)
      : options(std::move(front_options)),
        workers(static_cast<size_t>(std::max(1, options.threads))),
        store(scores),
        protocol(scores, options.protocol),
        verifier(scores, options.verifier,
                 [this](const ScoreRow& row, const ReplayVerdict& verdict) {
                   // The table is marked changed before the line is logged. Any state other than
                   // Verified and UnderReview is logged as refused.
                   protocol.TableChanged();
                   std::string line = "replay of score " + std::to_string(row.id);
                   switch (verdict.state) {
                     case ReplayState::Verified: line += ": verified"; break;
                     case ReplayState::UnderReview:
                       line += ": under review: " + LogSafe(verdict.reason);
                       break;
                     default: line += ": refused: " + LogSafe(verdict.reason); break;
                   }
                   options.access_log(line);
                 }),
        replays(scores, verifier, options.protocol.now_ms),
        tickets(scores, options.protocol),
        router(options.max_body_bytes),
        shared{options, router, workers, {}, {}} {
    // The default logger is chosen before it is copied into shared, whose log was left empty when
    // it was built.
    if (!options.access_log) options.access_log = WriteToStdout;
    // The configured limit is taken as at least 1 before the file limit trims it.
    options.max_connections = ConnectionsTheFileLimitAllows(std::max(1, options.max_connections));
    shared.log = options.access_log;
    // Runs from each connection's destructor, so open and per_address drop the connection whenever
    // its last reference goes.
    shared.closed = [this](HttpConnection* connection, const std::string& address) {
      Forget(connection, address);
    };
    AddRoutes();
  }

  // The replays a stop cut short (being checked, or waiting) are all checked again, beside
  // the uploads rather than in their queue, so neither keeps the other waiting for good.
  void CheckLeftReplays() {
    std::vector<ClaimedReplay> left;
    // Only a StoreError is caught: it is logged and startup goes on. Other exceptions pass to
    // Run's caller.
    try {
      left = store.ClaimedReplays();
    } catch (const StoreError& error) {
      options.access_log(std::string("replays left from the last run not read: ") + error.what());
      return;
    }
    if (left.empty()) return;
    options.access_log("replays left from the last run: " + std::to_string(left.size()) +
                       ", checking them again");
    verifier.CheckAgain(std::move(left));
  }

  void AddRoutes() {
    // The game's own path keeps its double slash; one slash is accepted too, for people typing.
    router.Add({"GET", {"//cgi/version.pl", "/cgi/version.pl"}, options.max_body_bytes, true,
                [this](const HttpRequest& request) {
                  HttpAnswer answer = FromReply(protocol.VersionPl(request.params, request.address));
                  // rfind with position 0 only tests whether the content type starts with
                  // text/html.
                  if (answer.content_type.rfind("text/html", 0) == 0) {
                    // The page shows what clients sent: no scripts, no outside resources, ever.
                    answer.headers.emplace_back(
                        "Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                        "base-uri 'none'; frame-ancestors 'none'");
                  }
                  return answer;
                }});
    router.Add({"GET", {"/api/scores"}, options.max_body_bytes, true,
                [this](const HttpRequest& request) {
                  return FromReply(protocol.ScoresJson(request.params));
                }});
    // Uploads take the verifier's byte cap as their body limit, not the general one.
    HttpRoute upload{"POST", {"/api/replays"}, options.verifier.max_bytes, true,
                     [this](const HttpRequest& request) {
                       return FromReply(replays.Upload(request.params, request.body));
                     }};
    // Runs on the head alone, so a refused upload is answered before any of its body is read.
    upload.head_check = [this](const HttpRequest& request) -> std::optional<HttpAnswer> {
      std::optional<Reply> refused = replays.CheckHead(request.params);
      if (!refused) return std::nullopt;
      return FromReply(*refused);
    };
    router.Add(std::move(upload));
    router.Add({"GET", {"/api/replays"}, options.max_body_bytes, true,
                [this](const HttpRequest& request) {
                  HttpAnswer answer = FromReply(replays.Download(request.params));
                  if (answer.status == 200) {
                    answer.headers.emplace_back(
                        "Content-Disposition",
                        "attachment; filename=\"starmoat-" + request.params.find("id")->second +
                            ".smr\"");
                  }
                  return answer;
                }});
    router.Add({"GET", {"/api/tickets"}, options.max_body_bytes, true,
                [this](const HttpRequest& request) {
                  return FromReply(tickets.Issue(request.address));
                }});
    // The report is all in the query: no body.
    router.Add({"POST", {"/api/progress"}, 0, true, [this](const HttpRequest& request) {
                  return FromReply(tickets.Progress(request.params));
                }});
    router.Add({"GET", {"/healthz"}, options.max_body_bytes, false,
                [](const HttpRequest&) { return TextAnswer(200, "ok"); }});
    if (options.web_root) {
      // Answered from memory on the loop itself: nothing here waits.
      router.Add({"GET", {"/play/"}, options.max_body_bytes, false,
                  [root = options.web_root](const HttpRequest& request) {
                    // substr(6) drops the six characters of "/play/", leaving the file path under
                    // the web root.
                    return root->Answer(std::string_view(request.path).substr(6),
                                        request.accept_encoding, request.if_none_match);
                  },
                  true});
      router.Add({"GET", {"/play"}, options.max_body_bytes, false, [](const HttpRequest&) {
                    HttpAnswer answer = TextAnswer(301, "the game is at /play/");
                    answer.headers.emplace_back("Location", "/play/");
                    return answer;
                  }});
    }
  }

  void Accept() {
    acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
      // After a stop or a closed acceptor the accept is not armed again, so the loop can run dry.
      if (stopping || !acceptor.is_open()) return;
      if (error) {
        // Out of descriptors or memory for a moment: try again shortly instead of spinning.
        accept_pause.expires_after(std::chrono::milliseconds(100));
        accept_pause.async_wait([this](const error_code& paused) {
          // A cancelled pause, as BeginStop does, does not resume accepting.
          if (!paused && !stopping) Accept();
        });
        return;
      }
      Admit(std::move(socket));
      // Armed again after every accept, so exactly one accept is pending at a time.
      Accept();
    });
  }

  void Admit(tcp::socket socket) {
    CloseOnExec(socket.native_handle());
    error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) return;  // already gone
    std::string address = peer.address().to_string();
    socket.set_option(tcp::no_delay(true), error);
    // The total limit is checked before the per-address one, so a full server answers 503 even to
    // an address that is under its own limit.
    if (static_cast<int>(open.size()) >= options.max_connections) {
      TurnAway(socket, address, TextAnswer(503, "the server is busy; try again later"));
      return;
    }
    // find rather than operator[], so a refused address gets no entry.
    const auto counted = per_address.find(address);
    if (counted != per_address.end() && counted->second >= options.max_connections_per_address) {
      TurnAway(socket, address, TextAnswer(429, "too many connections from your address"));
      return;
    }
    // Counted only for admitted sockets. Forget undoes the count.
    ++per_address[address];
    auto connection = std::make_shared<HttpConnection>(std::move(socket), address, shared);
    // open holds only a weak reference. The connection stays alive through the shared pointers its
    // own pending handlers hold.
    open.emplace(connection.get(), connection);
    connection->Start();
  }

  // One short answer written straight into the fresh socket's empty send buffer, then closed:
  // a connection over a limit costs nothing more.
  void TurnAway(tcp::socket& socket, const std::string& address, const HttpAnswer& answer) {
    // Built with keep-alive off, so the answer says "Connection: close".
    const std::string bytes = AnswerBytes(answer, false, true);
    ::send(socket.native_handle(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
    // The request shows as "-" and the duration as 0.000ms, since nothing was read.
    shared.log(AccessLogLine(address, "-", answer.status, answer.body.size(), {}));
  }

  void Forget(HttpConnection* connection, const std::string& address) {
    open.erase(connection);
    const auto counted = per_address.find(address);
    // The entry is removed when its count reaches zero, so the map only holds addresses with open
    // connections.
    if (counted != per_address.end() && --counted->second <= 0) per_address.erase(counted);
    // Dropping the work guard lets io.run return once no handlers are left.
    if (stopping && open.empty()) work.reset();
  }

  void BeginStop() {
    // A second stop does nothing.
    if (stopping) return;
    stopping = true;
    shared.stopping = true;
    error_code ignored;
    acceptor.close(ignored);
    accept_pause.cancel();
    // Strong references are taken first, so no connection is destroyed, and no entry of open
    // erased through Forget, while open is being walked.
    std::vector<std::shared_ptr<HttpConnection>> connections;
    for (const auto& [pointer, weak] : open) {
      if (auto connection = weak.lock()) connections.push_back(std::move(connection));
    }
    for (const auto& connection : connections) connection->Stop();
    // Releasing them may destroy idle connections here, which runs Forget for each.
    connections.clear();
    // Covers a stop with no connections at all, where Forget is never called.
    if (open.empty()) work.reset();
  }

  FrontOptions options;
  // A concurrency hint of 1: the loop runs on the single thread that calls Run.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_pause{io};
  // Keeps the loop running while answers are being made on workers, until the front stops
  // and its last connection has closed.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{
      asio::make_work_guard(io)};
  // Sized by options.threads, with at least one thread.
  asio::thread_pool workers;
  Store& store;
  ScoreProtocol protocol;
  ReplayVerifier verifier;
  ReplayRoutes replays;
  TicketRoutes tickets;
  HttpRouter router;
  ConnectionShared shared;
  std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> open;
  std::unordered_map<std::string, int> per_address;
  bool stopping = false;
};

HttpFront::HttpFront(Store& store, FrontOptions options)
    : loop_(std::make_unique<Loop>(store, std::move(options))) {}

HttpFront::~HttpFront() {
  // Stop only posts BeginStop to the loop. join then waits for the worker threads to finish what
  // they have been given.
  Stop();
  loop_->workers.join();
}

void HttpFront::Bind() {
  const FrontOptions& options = loop_->options;
  // Prefixes every error, as in "host:port: reason".
  const std::string where = options.host + ":" + std::to_string(options.port) + ": ";
  error_code error;
  tcp::resolver resolver(loop_->io);
  // passive asks for addresses suited to binding, such as the wildcard when host is empty.
  const auto found = resolver.resolve(options.host, std::to_string(options.port),
                                      tcp::resolver::passive, error);
  if (error) throw ListenError(where + error.message());
  std::string reason = "cannot listen";
  // Each resolved address is tried in turn. The first that listens wins, and if none does, the
  // last failure's reason is reported.
  for (const auto& entry : found) {
    tcp::acceptor& acceptor = loop_->acceptor;
    error_code step;
    acceptor.open(entry.endpoint().protocol(), step);
    if (!step) CloseOnExec(acceptor.native_handle());
    // Only SO_REUSEADDR: SO_REUSEPORT would let a second server share a port that is taken
    // instead of reporting it.
    if (!step) acceptor.set_option(tcp::acceptor::reuse_address(true), step);
    if (!step) acceptor.bind(entry.endpoint(), step);
    if (!step) acceptor.listen(asio::socket_base::max_listen_connections, step);
    if (!step) {
      // Records the port actually bound, which differs from options.port when that is 0.
      port_ = acceptor.local_endpoint().port();
      return;
    }
    reason = step.message();
    error_code ignored;
    acceptor.close(ignored);
  }
  throw ListenError(where + reason);
}

void HttpFront::Run() {
  // Left replays are handed to the verifier before any connection is accepted.
  loop_->CheckLeftReplays();
  // Without a successful Bind nothing is accepted, but io.run still waits on the work guard until
  // Stop.
  if (loop_->acceptor.is_open()) loop_->Accept();
  loop_->io.run();
  // Joining here means no worker is still answering when the verifier stops.
  loop_->workers.join();
  // Replays still being checked are dropped too: the store may be closed once Run returns.
  loop_->verifier.Stop();
}

void HttpFront::Stop() {
  Loop* loop = loop_.get();
  // Posting makes Stop callable from any thread. BeginStop runs on the loop's thread, the only one
  // that touches open, per_address and stopping.
  asio::post(loop->io, [loop] { loop->BeginStop(); });
}

}  // namespace starmoat::server
