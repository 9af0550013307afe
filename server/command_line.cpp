/*
 * Reads the command line into a command, its arguments and its options, checks them, and runs one
 * of six commands: serve, list, delete, approve, reject or verify. RunCommandLine calls Parse,
 * answers --help and --version first, then dispatches. Each command first calls Allow to refuse
 * any option or argument count it does not use, then reads values with WholeNumber, Seconds or
 * Database. A bad value throws UsageError, which RunCommandLine turns into one message and exit
 * status 2. Serve fills FrontOptions, blocks the stop signals before the store and HttpFront
 * start, and leaves the shutdown to a waiting thread.
 */
#include "command_line.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iomanip>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

#include "http_front.h"
#include "replay_verifier.h"
#include "score_protocol.h"
#include "store.h"
#include "web_text.h"

namespace starmoat::server {

namespace {

// Help text only: the defaults it shows are repeated as the fallbacks passed to WholeNumber and
// Seconds in Serve, List and Verify, so a change to one must be made to the other.
constexpr const char* kUsage =
    "Usage: starmoat-scores COMMAND [OPTIONS]\n"
    "\n"
    "The world high-score server of Starmoat.\n"
    "\n"
    "Commands:\n"
    "  serve              answer the game, the world table page and /api/scores\n"
    "  list               show the newest scores, with their ids\n"
    "  delete ID          remove one score\n"
    "  approve ID         make a score under review verified\n"
    "  reject ID          refuse a score under review\n"
    "  verify FILE        play a replay file (- for standard input) and say what it scored\n"
    "\n"
    "Options:\n"
    "  --database PATH|URL    SQLite file, or a postgresql:// URL (default: scores.sqlite)\n"
    "  --listen HOST:PORT     address to serve on (default: 127.0.0.1:8077; port 0: any)\n"
    "  --max-score N          refuse results above N (default: 10000000)\n"
    "  --rate-limit N         tokens per address in one window, 0 for no limit (default: 30)\n"
    "  --rate-window SECONDS  length of that window (default: 60)\n"
    "  --threads N            requests answered from the store at once (default: 32)\n"
    "  --max-connections N    open connections in all (default: 10000)\n"
    "  --max-per-address N    open connections from one client address (default: 64)\n"
    "  --head-timeout SECONDS time for a whole request to come in (default: 10)\n"
    "  --web-root DIR         serve the game's web build in DIR at /play/ (default: none)\n"
    "  --limit N              rows that list shows (default: 20)\n"
    "  --show-unverified      the world page and /api/scores show the scores no replay has\n"
    "                         verified too (marked); without it they need &all=1\n"
    "  --verify-workers N     replays played back at once, one child process each\n"
    "                         (default: half the processors, at least 1)\n"
    "  --verify-queue N       replays waiting to be played back, past them 503 (default: 64)\n"
    "  --verify-cpu-seconds N CPU time one replay may take, for serve and verify (default: 10)\n"
    "  --max-replay-bytes N   larger replays are refused unread (default: 131072)\n"
    "  --review-above N       a verified replay's score above N waits under review for\n"
    "                         approve or reject; 0: never (default: above twice the best\n"
    "                         verified score, once 20 scores are verified)\n"
    "  --help                 show this text\n"
    "  --version              show the version\n";

// A wrong command line: the message goes out as one line, with exit status 2.
struct UsageError {
  // One line of text: RunCommandLine puts "starmoat-scores: " before it and the pointer to --help
  // after it.
  std::string message;
};

// The first word that does not start with "--" becomes the command and any later such words become
// arguments. Options are keyed by their name without "=value", and the flags hold an empty value.
struct CommandLine {
  std::string command;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> options;
};

// Options that take a value; every other "--" word is wrong.
const char* const kValueOptions[] = {"--database", "--listen",  "--max-score", "--rate-limit",
                                     "--rate-window", "--threads", "--limit", "--max-connections",
                                     "--max-per-address", "--head-timeout", "--web-root",
                                     "--verify-workers", "--verify-queue", "--verify-cpu-seconds",
                                     "--max-replay-bytes", "--review-above"};

// Linear search of kValueOptions; the name must match exactly, so abbreviations are unknown.
bool TakesValue(const std::string& option) {
  for (const char* known : kValueOptions) {
    if (option == known) return true;
  }
  return false;
}

// Flags and options may appear anywhere, before or after the command. Words with a single "-",
// such as "-" for standard input to verify, are not options and land in the command or the
// arguments.
CommandLine Parse(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    // The four flags take no value; "--help=1" misses this test, is cut to "--help" below, and
    // then fails TakesValue as an unknown option.
    if (word == "--help" || word == "-h" || word == "--version" || word == "--show-unverified") {
      line.options[word] = "";
      continue;
    }
    if (word.rfind("--", 0) == 0) {
      std::string value;
      const size_t equals = word.find('=');
      const bool inline_value = equals != std::string::npos;
      if (inline_value) {
        value = word.substr(equals + 1);
        // "--limit=5" leaves word "--limit" and value "5"; "--limit=" gives an empty value, which
        // the readers of values refuse.
        word.erase(equals);
      }
      if (!TakesValue(word)) throw UsageError{"unknown option " + word};
      if (!inline_value) {
        if (i + 1 >= argc) throw UsageError{word + " needs a value"};
        // The next word is taken as is, even if it starts with "--": "--database --limit" makes
        // "--limit" the database path.
        value = argv[++i];
      }
      // Either form counts, so "--limit=5 --limit 6" is refused as given twice.
      if (line.options.count(word) != 0) throw UsageError{word + " is given twice"};
      line.options[word] = value;
      continue;
    }
    if (line.command.empty()) {
      line.command = word;
    } else {
      line.arguments.push_back(word);
    }
  }
  return line;
}

// A missing option returns the fallback without checking it against low and high. from_chars takes
// a leading '-' but no '+' or spaces, and reports an out-of-range error for too many digits. The
// whole text must be used, so "12a" fails. For example, "--limit 0" with low 1 throws.
int64_t WholeNumber(const CommandLine& line, const std::string& option, int64_t fallback,
                    int64_t low, int64_t high) {
  const auto found = line.options.find(option);
  if (found == line.options.end()) return fallback;
  const std::string& text = found->second;
  int64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || rest != text.data() + text.size() || value < low ||
      value > high) {
    throw UsageError{option + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\""};
  }
  return value;
}

// The text is parsed as a double, so "1.5" gives one and a half seconds. "inf" and "nan" parse but
// fail isfinite, and zero, negative values and anything over a day are refused. The fallback is
// used unchecked.
std::chrono::steady_clock::duration Seconds(const CommandLine& line, const std::string& option,
                                            double fallback) {
  double seconds = fallback;
  if (const auto found = line.options.find(option); found != line.options.end()) {
    const std::string& text = found->second;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || rest != text.data() + text.size() ||
        !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) {
      throw UsageError{option + " wants a number of seconds above 0, not \"" + text + "\""};
    }
  }
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

// "127.0.0.1:8077", "[::1]:8077", "localhost:0".
void ParseListen(const std::string& text, FrontOptions& options) {
  // The last colon splits host from port, so "[::1]:8077" gives "[::1]" and "8077". A leading
  // colon, as in ":8077", leaves no host and is refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw UsageError{"--listen wants HOST:PORT, not \"" + text + "\""};
  }
  std::string host = text.substr(0, colon);
  // Brackets are removed so the host is the bare IPv6 address; Serve puts them back when it prints
  // the address.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string port = text.substr(colon + 1);
  int value = 0;
  const auto [rest, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // Port 0 is allowed and asks for any free port; Serve prints the port actually bound.
  if (host.empty() || port.empty() || error != std::errc() || rest != port.data() + port.size() ||
      value < 0 || value > 65535) {
    throw UsageError{"--listen wants HOST:PORT with a port from 0 to 65535, not \"" + text +
                     "\""};
  }
  options.host = host;
  options.port = value;
}

// Only the options the command uses are allowed with it.
void Allow(const CommandLine& line, std::initializer_list<const char*> allowed,
           size_t arguments) {
  // Every given option, the flags included, must be in the list for the command. --help and
  // --version never get here, because RunCommandLine returns before dispatching.
  for (const auto& [option, value] : line.options) {
    bool known = false;
    for (const char* name : allowed) known = known || option == name;
    if (!known) throw UsageError{option + " does not go with " + line.command};
  }
  if (line.arguments.size() != arguments) {
    throw UsageError{line.command + (arguments == 0 ? " takes no arguments"
                                                    : " takes exactly one argument")};
  }
}

// The default is a relative path, so it names a file in the working directory.
std::string Database(const CommandLine& line) {
  const auto found = line.options.find("--database");
  if (found == line.options.end()) return "scores.sqlite";
  if (found->second.empty()) throw UsageError{"--database must not be empty"};
  return found->second;
}

// A row's replay state as list shows it.
const char* ReplayStateWords(ReplayState state) {
  switch (state) {
    case ReplayState::None: return "no replay";
    case ReplayState::Checking: return "checking";
    case ReplayState::Verified: return "verified";
    case ReplayState::UnderReview: return "under review";
    case ReplayState::Refused: return "refused";
  }
  // Reached only for a value outside the five listed states.
  return "";
}

// For the start-up line: a PostgreSQL URL may carry a password.
std::string DatabaseForHumans(const std::string& database) {
  // Any "://" hides the whole string, not just the password part.
  return database.find("://") != std::string::npos ? "PostgreSQL" : database;
}

int Serve(const CommandLine& line, std::ostream& out) {
  Allow(line, {"--database", "--listen", "--max-score", "--rate-limit", "--rate-window",
               "--threads", "--max-connections", "--max-per-address", "--head-timeout",
               "--web-root", "--show-unverified", "--verify-workers", "--verify-queue",
               "--verify-cpu-seconds", "--max-replay-bytes", "--review-above"},
        0);
  FrontOptions options;
  // Without --listen, the host and port keep the defaults of FrontOptions.
  if (const auto found = line.options.find("--listen"); found != line.options.end()) {
    ParseListen(found->second, options);
  }
  options.threads = static_cast<int>(WholeNumber(line, "--threads", 32, 1, 1024));
  options.max_connections =
      static_cast<int>(WholeNumber(line, "--max-connections", 10000, 1, 1'000'000));
  options.max_connections_per_address =
      static_cast<int>(WholeNumber(line, "--max-per-address", 64, 1, 1'000'000));
  options.head_timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
      Seconds(line, "--head-timeout", 10));
  // 0 is allowed here; the range runs to the largest int64_t.
  options.protocol.max_score = WholeNumber(line, "--max-score", 10'000'000, 0, INT64_MAX);
  // 0 is accepted and, as the help says, means no limit.
  options.protocol.rate_limit = static_cast<int>(WholeNumber(line, "--rate-limit", 30, 0, 1'000'000));
  options.protocol.rate_window = Seconds(line, "--rate-window", 60);
  options.protocol.show_unverified = line.options.count("--show-unverified") != 0;
  // hardware_concurrency may return 0; then 0 / 2 is 0 and std::max raises it to 1. With 8
  // processors the default is 4.
  options.verifier.workers = static_cast<int>(WholeNumber(
      line, "--verify-workers",
      std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2)), 1, 256));
  // A queue of 0 is accepted.
  options.verifier.queue =
      static_cast<size_t>(WholeNumber(line, "--verify-queue", 64, 0, 1'000'000));
  // The deadline on the next line follows from this: 10 CPU seconds gives 10 * 3 + 5 = 35 seconds
  // of wall clock.
  options.verifier.cpu_seconds =
      static_cast<int>(WholeNumber(line, "--verify-cpu-seconds", 10, 1, 3600));
  // The wall-clock deadline leaves a child waiting for the processor time to get its share.
  options.verifier.deadline = std::chrono::seconds(options.verifier.cpu_seconds * 3 + 5);
  // The top of the range is 4 MiB, the same bound that Verify uses when it reads a replay.
  options.verifier.max_bytes =
      static_cast<size_t>(WholeNumber(line, "--max-replay-bytes", 131072, 64, 4 << 20));
  // Set only when the option is given, so without it the verifier keeps its own default. The
  // fallback of 0 is never used here.
  if (line.options.count("--review-above") != 0) {
    options.verifier.review_above = WholeNumber(line, "--review-above", 0, 0, INT64_MAX);
  }
  const std::string database = Database(line);
  if (const auto found = line.options.find("--web-root"); found != line.options.end()) {
    if (found->second.empty()) throw UsageError{"--web-root must not be empty"};
    // The web root is loaded before the store opens, so a bad directory stops start-up before
    // anything is bound.
    options.web_root = WebRoot::Load(found->second);
    options.protocol.play_link = true;
  }

  // SIGTERM and SIGINT are taken by one thread with sigwait; every other thread (the workers
  // start later and inherit this mask) leaves them alone.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // Unlike list, delete, approve and reject, this passes no OpenMode.
  std::unique_ptr<Store> store = OpenStore(database);
  HttpFront front(*store, options);
  // Bind comes before the start-up line, so front.port() is the real port even when --listen asked
  // for port 0.
  front.Bind();
  out << "starmoat-scores " << kServerVersion << " listening on http://"
      << (options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host)
      << ":" << front.port() << " (database " << DatabaseForHumans(database) << ")" << std::endl;

  // Tells the waiter whether its wake-up came from the main thread after Run returned, rather than
  // from an operator's signal.
  std::atomic<bool> finished{false};
  // Captures by reference; the captured objects outlive it because the thread is joined before
  // Serve returns.
  std::thread waiter([&front, &stop_signals, &out, &finished] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    if (finished) return;  // woken by the main thread: the server already stopped
    out << "starmoat-scores: " << (signal == SIGINT ? "SIGINT" : "SIGTERM")
        << ", finishing the requests in flight" << std::endl;
    // Makes front.Run() return in the main thread.
    front.Stop();
  });
  front.Run();
  finished = true;
  // If Run returned without a signal, the waiter is still in sigwait. SIGTERM is blocked for it,
  // so this signal is taken by its sigwait, and with finished set it returns without a message.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  store.reset();
  out << "starmoat-scores: stopped" << std::endl;
  return 0;
}

int List(const CommandLine& line, std::ostream& out) {
  Allow(line, {"--database", "--limit"}, 0);
  // Rows are shown in the order store->List gives them, up to this count.
  const int limit = static_cast<int>(WholeNumber(line, "--limit", 20, 1, 1'000'000));
  // Read-only: a mistyped path must not leave an empty database behind, and an operator may
  // look at a file they cannot write.
  std::unique_ptr<Store> store = OpenStore(Database(line), OpenMode::ReadOnly);
  // The header widths (8, 20, 10, 12, 16) match the row columns below, so both must change
  // together.
  out << std::setw(8) << "id" << "  " << std::left << std::setw(20) << "date (UTC)"
      << std::right << std::setw(10) << "score" << "  " << std::left << std::setw(12) << "name"
      << std::setw(16) << "country" << "replay" << std::right << "\n";
  for (const ScoreRow& row : store->List(limit)) {
    // Names and countries are client text: control bytes must not reach the terminal.
    out << std::setw(8) << row.id << "  " << std::left << std::setw(20)
        << UtcDateTime(row.created_unix) << std::right << std::setw(10) << row.score << "  "
        << std::left << std::setw(12) << LogSafe(row.name) << std::setw(16)
        << LogSafe(row.country) << ReplayStateWords(row.replay) << std::right;
    // The reason is shown only when the row has one, after a colon on the same line.
    if (!row.replay_reason.empty()) out << ": " << LogSafe(row.replay_reason);
    out << "\n";
  }
  return 0;
}

// The one argument of delete, approve and reject: a row's id.
int64_t RowId(const CommandLine& line) {
  // Shared by delete, approve and reject: each allows only --database and exactly one argument.
  Allow(line, {"--database"}, 1);
  const std::string& text = line.arguments[0];
  int64_t id = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // "-3" parses as a number but is refused by the id <= 0 test, like "0".
  if (text.empty() || error != std::errc() || rest != text.data() + text.size() || id <= 0) {
    throw UsageError{line.command + " wants the id of a score (a whole number from 1), not \"" +
                     text + "\""};
  }
  return id;
}

int Delete(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const int64_t id = RowId(line);
  // OpenMode::Existing is also used by Review.
  std::unique_ptr<Store> store = OpenStore(Database(line), OpenMode::Existing);
  if (!store->Delete(id)) {
    err << "starmoat-scores: no score with id " << id << std::endl;
    return 1;
  }
  out << "deleted score " << id << std::endl;
  return 0;
}

// approve and reject: an operator's decision on a score under review.
int Review(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const int64_t id = RowId(line);
  const bool approve = line.command == "approve";
  std::unique_ptr<Store> store = OpenStore(Database(line), OpenMode::Existing);
  // The switch lists every ReviewResult case, so any result other than Done ends with status 1.
  switch (store->Review(id, approve)) {
    case ReviewResult::NoSuchRow:
      err << "starmoat-scores: no score with id " << id << std::endl;
      return 1;
    case ReviewResult::NotUnderReview:
      err << "starmoat-scores: score " << id << " is not under review" << std::endl;
      return 1;
    case ReviewResult::Done: break;
  }
  out << (approve ? "approved score " : "rejected score ") << id << std::endl;
  return 0;
}

// The child the server starts for each replay, and an operator's check of a file: the replay
// is read whole (at most 4 MiB), played under the CPU limit, and the verdict is one line.
int Verify(const CommandLine& line, std::ostream& out, std::ostream& err) {
  Allow(line, {"--verify-cpu-seconds"}, 1);
  const int cpu_seconds =
      static_cast<int>(WholeNumber(line, "--verify-cpu-seconds", 10, 1, 3600));
  // The soft limit is cpu_seconds and the hard limit one second more; under RLIMIT_CPU the process
  // gets SIGXCPU at the soft limit and is killed at the hard limit.
  const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds) + 1};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0) {
    err << "starmoat-scores: cannot limit the CPU time: " << std::strerror(errno) << std::endl;
    return 1;
  }
  // 4 MiB is 4,194,304 bytes.
  constexpr size_t kMostBytes = 4u << 20;
  const std::string& path = line.arguments[0];
  std::ifstream file;
  std::istream* in = &std::cin;
  // "-" reads standard input; any other word is opened as a file path.
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      err << "starmoat-scores: cannot read " << path << ": " << std::strerror(errno) << std::endl;
      return 1;
    }
    in = &file;
  }
  std::string bytes;
  char buffer[65536];
  // Reading stops once the size passes kMostBytes, so at most one 64 KiB buffer more is held. A
  // last short read sets failbit but still appends its gcount bytes, and the next read returns 0.
  while (bytes.size() <= kMostBytes && in->read(buffer, sizeof buffer).gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in->gcount()));
  }
  std::string verdict;
  // The comma expression sets the refusal text and yields status 1 without calling VerifyCommand.
  const int status = bytes.size() > kMostBytes
                         ? (verdict = "refused: the replay is larger than 4 MiB", 1)
                         : VerifyCommand(bytes, verdict);
  out << verdict << std::endl;
  return status;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    const CommandLine line = Parse(argc, argv);
    // Help and version win over anything else on the line, so "starmoat-scores --help bogus"
    // prints help instead of an unknown-command error.
    if (line.options.count("--help") != 0 || line.options.count("-h") != 0) {
      out << kUsage;
      return 0;
    }
    if (line.options.count("--version") != 0) {
      out << "starmoat-scores " << kServerVersion << std::endl;
      return 0;
    }
    // The command is matched only after parsing, so option errors are reported before an unknown
    // command.
    if (line.command == "serve") return Serve(line, out);
    if (line.command == "list") return List(line, out);
    if (line.command == "delete") return Delete(line, out, err);
    if (line.command == "approve" || line.command == "reject") return Review(line, out, err);
    if (line.command == "verify") return Verify(line, out, err);
    constexpr const char* kCommands = " (serve, list, delete, approve, reject or verify)";
    // An empty command means no word without "--" was given.
    if (line.command.empty()) throw UsageError{std::string("no command given") + kCommands};
    throw UsageError{"unknown command \"" + line.command + "\"" + kCommands};
  } catch (const UsageError& error) {
    err << "starmoat-scores: " << error.message << "; see starmoat-scores --help" << std::endl;
    return 2;
  } catch (const std::exception& error) {
    err << "starmoat-scores: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace starmoat::server
