// Helpers for the updater tests: temporary folders, the real minisign tool, hand-made zip
// archives, and a loopback HTTPS server with the build folder's self-signed certificate.
#pragma once

#include <httplib.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qv::test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether `server`, listening on another thread, runs within 30 s; false when it gave up or never
// will (a failed bind). Wait for this before stop(): it only ends a loop that is already running.
inline bool started(const httplib::Server& server) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server.is_running()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

inline std::string unbase64(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                    &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ =
        fs::temp_directory_path() / ("qv-update-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs a program (in `cwd` when given) with its output discarded; its exit status, or -1.
inline int run_quietly(const std::vector<std::string>& args, const fs::path& cwd = {}) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A minisign key pair made by the minisign tool (no password).
class MinisignKey {
 public:
  MinisignKey(const fs::path& dir, const std::string& name)
      : public_file_(dir / (name + ".pub")), secret_file_(dir / (name + ".key")) {
    if (run_quietly({QV_MINISIGN, "-G", "-f", "-W", "-p", public_file_.string(), "-s", secret_file_.string()}) != 0)
      throw std::runtime_error("minisign -G failed");
  }

  // What the build configuration holds: the Base64 text of the public key file.
  std::string configured_text() const { return base64(read_file(public_file_)); }

  // The Base64 text of the signature file minisign writes for `data`.
  std::string sign(const std::string& data, const std::string& trusted_comment = "", bool legacy = false) const {
    const fs::path dir = secret_file_.parent_path();
    const fs::path file = dir / ("signed-" + std::to_string(counter_++));
    write_file(file, data);
    std::vector<std::string> args = {QV_MINISIGN, "-S",          "-s", secret_file_.string(),
                                     "-m",        file.string(), "-x", file.string() + ".minisig"};
    if (legacy) args.push_back("-l");
    if (!trusted_comment.empty()) args.insert(args.end(), {"-t", trusted_comment});
    if (run_quietly(args) != 0) throw std::runtime_error("minisign -S failed");
    return base64(read_file(file.string() + ".minisig"));
  }

 private:
  fs::path public_file_, secret_file_;
  mutable int counter_ = 0;
};

// A zip archive with stored (uncompressed) entries, written byte by byte so that any entry
// name can be tried.
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); };
  const auto u32 = [&](std::string& s, unsigned long v) { u16(s, v & 0xFFFF), u16(s, v >> 16 & 0xFFFF); };
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const unsigned long offset = out.size();
    u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
    u32(out, crc), u32(out, data.size()), u32(out, data.size()), u16(out, name.size()), u16(out, 0);
    out += name;
    out += data;
    u32(directory, 0x02014b50), u16(directory, 20), u16(directory, 20), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u16(directory, 0x21), u32(directory, crc), u32(directory, data.size());
    u32(directory, data.size()), u16(directory, name.size()), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u16(directory, 0), u32(directory, 0), u32(directory, offset);
    directory += name;
  }
  const unsigned long directory_offset = out.size();
  out += directory;
  u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, entries.size()), u16(out, entries.size());
  u32(out, directory.size()), u32(out, directory_offset), u16(out, 0);
  return out;
}

// The start of an ELF executable: enough for the installer checks, which read signature bytes.
inline std::string fake_elf(const std::string& tail = "installer") {
  return std::string(
             "\x7F"
             "ELF\x02\x01\x01",
             7) +
         tail;
}

// HTTPS on 127.0.0.1 with the build folder's self-signed certificate. Answers are set per
// path; every request is logged.
class LoopbackHttpsServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "application/octet-stream";
    std::string location = "";  // for redirects
    // A slow or stalling server: the body goes out without a length, `piece` bytes after each
    // wait of `every`, until the body is out or the server stops.
    struct Pace {
      std::chrono::milliseconds every{0};
      std::size_t piece = 1;
    };
    std::optional<Pace> paced;
  };
  struct Request {
    std::string path, accept, user_agent;
  };

  LoopbackHttpsServer() : server_(QV_TEST_TLS_CERT, QV_TEST_TLS_KEY) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      log_.push_back({req.path, req.get_header_value("Accept"), req.get_header_value("User-Agent")});
      const auto it = answers_.find(req.path);
      if (it == answers_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.status;
      if (!it->second.location.empty()) res.set_header("Location", it->second.location);
      if (it->second.paced) {
        res.set_chunked_content_provider(
            it->second.content_type, [this, body = it->second.body, pace = *it->second.paced, round = pacing_round_](
                                         std::size_t offset, httplib::DataSink& sink) {
              {
                std::unique_lock lock(mutex_);
                if (stop_pacing_.wait_for(lock, pace.every, [this, round] { return pacing_round_ != round; }))
                  return false;
              }
              if (offset >= body.size()) {
                sink.done();
                return true;
              }
              return sink.write(body.data() + offset, std::min(pace.piece, body.size() - offset));
            });
      } else if (!it->second.body.empty() || it->second.status != 204) {
        res.set_content(it->second.body, it->second.content_type.c_str());
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    if (!started(server_)) {
      thread_.join();
      throw std::runtime_error("the loopback HTTPS server did not start");
    }
  }
  ~LoopbackHttpsServer() {
    stop_pacing();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Ends the paced answers under way where they are; later ones are paced again.
  void stop_pacing() {
    {
      std::lock_guard lock(mutex_);
      ++pacing_round_;
    }
    stop_pacing_.notify_all();
  }
  int requests_for(const std::string& path) const {
    int n = 0;
    for (const auto& r : requests()) n += r.path == path;
    return n;
  }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Request> log_;
  std::condition_variable stop_pacing_;
  int pacing_round_ = 0;
};

}  // namespace qv::test
