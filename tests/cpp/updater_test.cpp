// The whole update check against a real HTTPS server on loopback, with releases signed by the
// minisign tool: what is installed, and the attacks that must end with nothing installed.
#include "update/updater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app/update_check.h"
#include "fake_platform.h"
#include "update/minisign.h"
#include "update_support.h"

namespace qv::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Answer = test::LoopbackHttpsServer::Answer;

constexpr const char* kManifestPath = "/downloads/desktop/latest.json";
// The update file's ceiling in these tests, small so that a body above it is quickly made.
constexpr std::size_t kTestDownloadLimit = 1024 * 1024;

class UpdaterTest : public ::testing::Test {
 protected:
  test::TempDir keys, temp;
  test::MinisignKey ours{keys.path(), "ours"}, theirs{keys.path(), "theirs"};
  test::LoopbackHttpsServer server;
  // The ELF bytes at the front get it past the installer check; the tail makes the content
  // recognisable when the written file is compared.
  const std::string installer = test::fake_elf("Quarvel 0.1.2");

  UpdaterConfig config() const {
    UpdaterConfig c;
    c.endpoints = {server.url(kManifestPath)};
    c.public_key = ours.configured_text();
    c.current_version = "0.1.1";
    c.target = "linux";
    c.arch = "x86_64";
    c.installer_kind = "elf";
    c.startable = {InstallerKind::elf};
    c.extra_ca_file = QV_TEST_TLS_CERT;
    c.limits.download.max_body_bytes = kTestDownloadLimit;
    return c;
  }

  std::string entry(const std::string& path, const std::string& signature) const {
    return R"({"url": ")" + server.url(path) + R"(", "signature": ")" + signature + R"("})";
  }
  void offer(const std::string& manifest) { server.answer(kManifestPath, {200, manifest, "application/json"}); }
  void offer(const std::string& version, const std::string& key, const std::string& signature) {
    offer(R"({"version": ")" + version + R"(", "pub_date": "2024-05-01T10:00:00Z", "platforms": {")" + key + R"(": )" +
          entry("/files/update", signature) + "}}");
  }

  // EXPECT is used because ASSERT cannot return from a function with a result. If no updater was
  // created, the default attempt lets the caller's own checks report the failure instead of
  // reading an empty optional.
  UpdateAttempt prepare(const UpdaterConfig& c) const {
    const auto updater = Updater::create(c);
    EXPECT_TRUE(updater);
    return updater ? updater->prepare(temp.path()) : UpdateAttempt{};
  }
  UpdateAttempt prepare() const { return prepare(config()); }

  // Stricter than having no installer file: prepare() puts its folder directly below temp, so a
  // folder left behind empty fails this too.
  bool nothing_written() const { return fs::is_empty(temp.path()); }
};

TEST_F(UpdaterTest, CreatedOnlyWithHttpsEndpointsAndAValidKey) {
  // Shows that the unchanged configuration is accepted, so that each refusal below can only come
  // from the single change its row makes.
  EXPECT_TRUE(Updater::create(config()));
  // The lambdas capture nothing and therefore fit a plain function pointer. In the damaged key the
  // conditional guarantees that the character really changes. Character 20 of the Base64 text
  // starts byte 15, which lies in the words "untrusted comment: ", so this row damages the fixed
  // prefix and not the key itself.
  const struct {
    const char* what;
    void (*change)(UpdaterConfig&);
  } cases[] = {
      {"http endpoint", [](UpdaterConfig& c) { c.endpoints = {"http://127.0.0.1:8788/latest.json"}; }},
      {"second endpoint http", [](UpdaterConfig& c) { c.endpoints.push_back("http://h.example/latest.json"); }},
      {"file endpoint", [](UpdaterConfig& c) { c.endpoints = {"file:///etc/latest.json"}; }},
      {"not a URL", [](UpdaterConfig& c) { c.endpoints = {"latest.json"}; }},
      {"no endpoint", [](UpdaterConfig& c) { c.endpoints.clear(); }},
      {"no key (release build without key)", [](UpdaterConfig& c) { c.public_key.clear(); }},
      {"damaged key", [](UpdaterConfig& c) { c.public_key[20] = c.public_key[20] == 'A' ? 'B' : 'A'; }},
      {"invalid current version", [](UpdaterConfig& c) { c.current_version = "0.1"; }},
  };
  for (const auto& c : cases) {
    UpdaterConfig changed = config();
    c.change(changed);
    EXPECT_FALSE(Updater::create(changed)) << c.what;
  }
  EXPECT_EQ(Updater::create(config())->user_agent(), "quarvel-updater/0.1.1");
}

TEST_F(UpdaterTest, InstallsANewerSignedRelease) {
  const std::string zipped = test::make_zip({{"liesmich.txt", "Hallo"}, {"quarvel-0.1.2.run", installer}});
  const struct {
    const char* what;
    std::string version, key, file, signature;
  } cases[] = {
      {"0.1.2, ELF itself", "0.1.2", "linux-x86_64-elf", installer, ours.sign(installer, "version:0.1.2\tfile:x")},
      {"0.1.2-beta.1, zip", "0.1.2-beta.1", "linux-x86_64", zipped, ours.sign(zipped, "version:0.1.2-beta.1")},
      {"1.0.0, legacy signature", "1.0.0", "linux-x86_64-elf", installer, ours.sign(installer, "version:1.0.0", true)},
  };
  for (const auto& c : cases) {
    server.answer("/files/update", {200, c.file});
    offer(c.version, c.key, c.signature);
    const auto attempt = prepare();
    ASSERT_EQ(attempt.status, UpdateStatus::ready) << c.what << ": " << attempt.description;
    const auto& ready = *attempt.installer;
    EXPECT_EQ(ready.folder.parent_path(), temp.path());
    EXPECT_EQ(ready.file.filename(), "quarvel-setup.run");
    EXPECT_EQ(test::read_file(ready.file), installer) << c.what;
    EXPECT_EQ(ready.command.program, ready.file);
    EXPECT_EQ(ready.command.arguments, (std::vector<std::string>{"--passive", "--update"}));
    fs::remove_all(ready.folder);
  }

  // What the server saw: the check and the download, each with its Accept and our User-Agent.
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].path, kManifestPath);
  EXPECT_EQ(requests[0].accept, "application/json");
  EXPECT_EQ(requests[0].user_agent, "quarvel-updater/0.1.1");
  EXPECT_EQ(requests[1].path, "/files/update");
  EXPECT_EQ(requests[1].accept, "application/octet-stream");
  EXPECT_EQ(requests[1].user_agent, "quarvel-updater/0.1.1");
}

TEST_F(UpdaterTest, UsesTopLevelFileWithoutPlatformsAndReplacesPlaceholders) {
  const std::string signature = ours.sign(installer, "version:0.2.0");
  server.answer("/files/update", {200, installer});
  server.answer(
      "/linux/x86_64/elf/0.1.1/latest.json",
      {200,
       R"({"version": "0.2.0", "url": ")" + server.url("/files/update") + R"(", "signature": ")" + signature + R"("})",
       "application/json"});
  UpdaterConfig c = config();
  c.endpoints = {server.url("/{{target}}/{{arch}}/{{bundle_type}}/{{current_version}}/latest.json")};
  const auto attempt = prepare(c);
  EXPECT_EQ(attempt.status, UpdateStatus::ready) << attempt.description;
}

// Each row ends with nothing written and nothing to start.
TEST_F(UpdaterTest, AttacksAndFailuresInstallNothing) {
  const std::string v = "version:0.1.2";
  const std::string good = ours.sign(installer, v);
  std::string tampered_comment = test::unbase64(good);
  tampered_comment.replace(tampered_comment.find("\ntrusted comment: ") + 18, v.size(), "version:0.1.3");
  const std::string evil_zip = test::make_zip({{"../quarvel-setup.run", installer}, {"setup.run", installer}});
  const std::string absolute_zip = test::make_zip({{"/tmp/quarvel-setup.run", installer}});
  const std::string script = "#!/bin/sh\necho installed\n";
  const std::string exe = "MZ setup program for another system";
  const std::string flat_no_signature = R"({"version": "0.1.2", "url": ")" + server.url("/files/update") + R"("})";
  const std::string other_platforms = R"({"version": "0.1.2", "platforms": {"windows-x86_64-nsis": )" +
                                      entry("/files/update", good) + R"(, "windows-x86_64": )" +
                                      entry("/files/update", good) + R"(, "linux-aarch64": )" +
                                      entry("/files/update", good) + "}}";
  const std::string too_big = installer + std::string(kTestDownloadLimit, 'x');
  const std::string plain_http_file =
      R"({"version": "0.1.2", "url": "http://127.0.0.1:1/files/update", "signature": ")" + good + R"("})";
  const auto manifest = [&](const std::string& fields) {
    return R"({"version": "0.1.2", )" + fields + R"(, "platforms": {"linux-x86_64": )" + entry("/files/update", good) +
           "}}";
  };

  const struct {
    const char* what;
    Answer check;
    Answer download;
    UpdateStatus expected;
    bool downloads;
  } cases[] = {
      {"signature by another key", {200, ""}, {200, installer}, UpdateStatus::verification_failed, true},
      {"tampered file", {200, ""}, {200, installer + "!"}, UpdateStatus::verification_failed, true},
      {"tampered trusted comment", {200, ""}, {200, installer}, UpdateStatus::verification_failed, true},
      {"trusted-comment version differs", {200, ""}, {200, installer}, UpdateStatus::verification_failed, true},
      {"default trusted comment offered as 99.0.0",
       {200, ""},
       {200, installer},
       UpdateStatus::verification_failed,
       true},
      {"0.1.2 replayed as 99.0.0", {200, ""}, {200, installer}, UpdateStatus::verification_failed, true},
      {"update file over plain http", {200, plain_http_file}, {200, installer}, UpdateStatus::check_failed, false},
      {"manifest above its size limit",
       {200, manifest(R"("notes": ")" + std::string(kManifestByteLimit, 'x') + '"')},
       {200, installer},
       UpdateStatus::check_failed,
       false},
      {"download above its ceiling", {200, ""}, {200, too_big}, UpdateStatus::download_failed, true},
      {"download above its ceiling, no length given",
       {200, ""},
       {200, too_big, "application/octet-stream", "", Answer::Pace{0ms, 64 * 1024}},
       UpdateStatus::download_failed,
       true},
      {"equal version", {200, ""}, {200, installer}, UpdateStatus::no_update, false},
      {"lower version", {200, ""}, {200, installer}, UpdateStatus::no_update, false},
      {"lower pre-release", {200, ""}, {200, installer}, UpdateStatus::no_update, false},
      {"pub_date without time",
       {200, manifest(R"("pub_date": "2024-05-01")")},
       {200, installer},
       UpdateStatus::check_failed,
       false},
      {"pub_date without zone",
       {200, manifest(R"("pub_date": "2024-05-01T10:00:00")")},
       {200, installer},
       UpdateStatus::check_failed,
       false},
      {"only other platforms", {200, other_platforms}, {200, installer}, UpdateStatus::check_failed, false},
      {"no platforms and no signature", {200, flat_no_signature}, {200, installer}, UpdateStatus::check_failed, false},
      {"download 404", {200, ""}, {404, "nicht gefunden"}, UpdateStatus::download_failed, true},
      {"zip entry leaving the folder", {200, ""}, {200, evil_zip}, UpdateStatus::installer_rejected, true},
      {"zip entry with an absolute path", {200, ""}, {200, absolute_zip}, UpdateStatus::installer_rejected, true},
      {"file that is no installer", {200, ""}, {200, script}, UpdateStatus::installer_rejected, true},
      {"installer for another system", {200, ""}, {200, exe}, UpdateStatus::installer_rejected, true},
      {"manifest that is not JSON", {200, "<html>Wartung</html>"}, {200, installer}, UpdateStatus::check_failed, false},
      {"500 on the check", {500, manifest(R"("notes": "x")")}, {200, installer}, UpdateStatus::check_failed, false},
      {"404 on the check", {404, ""}, {200, installer}, UpdateStatus::check_failed, false},
      {"204 on the check", {204, ""}, {200, installer}, UpdateStatus::no_update, false},
  };
  // Manifests left empty above are made here, from the version and signature of each row.
  const std::map<std::string, std::pair<std::string, std::string>> offers = {
      {"signature by another key", {"0.1.2", theirs.sign(installer, v)}},
      {"tampered file", {"0.1.2", good}},
      {"tampered trusted comment", {"0.1.3", test::base64(tampered_comment)}},
      {"trusted-comment version differs", {"0.1.2", ours.sign(installer, "version:0.1.3")}},
      {"default trusted comment offered as 99.0.0", {"99.0.0", ours.sign(installer)}},
      {"0.1.2 replayed as 99.0.0", {"99.0.0", good}},
      {"download above its ceiling", {"0.1.2", ours.sign(too_big, v)}},
      {"download above its ceiling, no length given", {"0.1.2", ours.sign(too_big, v)}},
      {"equal version", {"0.1.1", ours.sign(installer, "version:0.1.1")}},
      {"lower version", {"0.1.0", ours.sign(installer, "version:0.1.0")}},
      {"lower pre-release", {"0.1.1-beta.1", ours.sign(installer, "version:0.1.1-beta.1")}},
      {"download 404", {"0.1.2", good}},
      {"zip entry leaving the folder", {"0.1.2", ours.sign(evil_zip, v)}},
      {"zip entry with an absolute path", {"0.1.2", ours.sign(absolute_zip, v)}},
      {"file that is no installer", {"0.1.2", ours.sign(script, v)}},
      {"installer for another system", {"0.1.2", ours.sign(exe, v)}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer("/files/update", c.download);
    if (const auto o = offers.find(c.what); o != offers.end()) {
      offer(o->second.first, "linux-x86_64-elf", o->second.second);
    } else {
      server.answer(kManifestPath, {c.check.status, c.check.body, "application/json"});
    }
    const int downloads_before = server.requests_for("/files/update");
    const auto attempt = prepare();
    EXPECT_EQ(attempt.status, c.expected) << attempt.description;
    EXPECT_FALSE(attempt.installer);
    EXPECT_TRUE(nothing_written());
    EXPECT_EQ(server.requests_for("/files/update") - downloads_before, c.downloads ? 1 : 0);
    if (std::string(c.what) == "download 404")
      EXPECT_EQ(attempt.description, "Download request failed with status: 404");
  }
  EXPECT_FALSE(fs::exists(temp.path().parent_path() / "quarvel-setup.run"));
}

TEST_F(UpdaterTest, CertificateNotTrustedWithoutTheTestCa) {
  server.answer("/files/update", {200, installer});
  offer("0.1.2", "linux-x86_64-elf", ours.sign(installer, "version:0.1.2"));
  UpdaterConfig c = config();
  c.extra_ca_file.clear();  // the system's store only, as in a release build
  EXPECT_EQ(prepare(c).status, UpdateStatus::check_failed);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(nothing_written());
}

TEST_F(UpdaterTest, FollowsRedirectsButNeverToPlainHttp) {
  // A plain-http server with a valid offer and the signed file: reachable only over http.
  const std::string signature = ours.sign(installer, "version:0.1.2");
  httplib::Server plain;
  std::atomic<int> plain_requests = 0;
  std::string plain_manifest;
  plain.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    ++plain_requests;
    if (req.path == "/files/update") res.set_content(installer, "application/octet-stream");
    else res.set_content(plain_manifest, "application/json");
  });
  const int port = plain.bind_to_any_port("127.0.0.1");
  const std::string plain_url = "http://127.0.0.1:" + std::to_string(port);
  plain_manifest =
      R"({"version": "0.1.2", "url": ")" + plain_url + R"(/files/update", "signature": ")" + signature + R"("})";
  std::thread thread([&] { plain.listen_after_bind(); });
  if (!test::started(plain)) {
    thread.join();
    FAIL() << "the plain-http server did not start";
  }

  const struct {
    const char* what;
    std::string check_location, download_url, download_location;
    UpdateStatus expected;
  } cases[] = {
      {"check redirected to http", plain_url + "/latest.json", server.url("/files/update"), "",
       UpdateStatus::check_failed},
      {"download offered over http", "", plain_url + "/files/update", "", UpdateStatus::check_failed},
      {"download redirected to http", "", server.url("/files/old"), plain_url + "/files/update",
       UpdateStatus::download_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string offered =
        R"({"version": "0.1.2", "url": ")" + c.download_url + R"(", "signature": ")" + signature + R"("})";
    if (c.check_location.empty()) server.answer(kManifestPath, {200, offered, "application/json"});
    else server.answer(kManifestPath, {302, "", "text/plain", c.check_location});
    server.answer("/files/old", {302, "", "text/plain", c.download_location});
    server.answer("/files/update", {200, installer});
    EXPECT_EQ(prepare().status, c.expected);
    EXPECT_EQ(plain_requests, 0);
    EXPECT_TRUE(nothing_written());
  }

  // Within https a redirect is followed, for the check and for the download.
  server.answer("/moved.json", {200,
                                R"({"version": "0.1.2", "url": ")" + server.url("/files/old") + R"(", "signature": ")" +
                                    signature + R"("})",
                                "application/json"});
  server.answer(kManifestPath, {301, "", "text/plain", server.url("/moved.json")});
  server.answer("/files/old", {302, "", "text/plain", server.url("/files/update")});
  server.answer("/files/update", {200, installer});
  const auto attempt = prepare();
  EXPECT_EQ(attempt.status, UpdateStatus::ready) << attempt.description;

  plain.stop();
  thread.join();
}

// A server that stalls or trickles cannot hold the task: the check and the download end within
// their limits (made small here) and nothing is written.
TEST_F(UpdaterTest, StallingOrTricklingServersAreLeftBehind) {
  const std::string slow_installer = test::fake_elf(std::string(2000, 'x'));
  const std::string signature = ours.sign(slow_installer, "version:0.1.2");
  const std::string offered = R"({"version": "0.1.2", "notes": ")" + std::string(2000, 'x') +
                              R"(", "platforms": {"linux-x86_64-elf": )" + entry("/files/update", signature) + "}}";
  const struct {
    const char* what;
    bool check_paced;  // else the download
    Answer::Pace pace;
    std::chrono::milliseconds total;
    UpdateStatus expected;
  } cases[] = {
      {"manifest, a byte every 5 s", true, {5s, 1}, 10min, UpdateStatus::check_failed},
      {"manifest, a byte every 100 ms", true, {100ms, 1}, 2s, UpdateStatus::check_failed},
      {"download, a byte every 5 s", false, {5s, 1}, 10min, UpdateStatus::download_failed},
      {"download, a byte every 100 ms", false, {100ms, 1}, 2s, UpdateStatus::download_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer check{200, offered, "application/json"}, download{200, slow_installer};
    (c.check_paced ? check : download).paced = c.pace;
    server.answer(kManifestPath, check);
    server.answer("/files/update", download);
    UpdaterConfig limited = config();
    for (TransferLimits* limits : {&limited.limits.check, &limited.limits.download}) {
      limits->stall = 1s;
      limits->total = c.total;
    }

    auto attempt = std::async(std::launch::async, [&] { return prepare(limited); });
    const bool ended = attempt.wait_for(30s) == std::future_status::ready;
    if (!ended) server.stop_pacing();  // lets the attempt end, so that the row can fail
    EXPECT_TRUE(ended) << "still under way after 30 s";
    EXPECT_EQ(attempt.get().status, c.expected);
    EXPECT_TRUE(nothing_written());
  }
}

TEST_F(UpdaterTest, UnreachableServerIsAFailedCheck) {
  UpdaterConfig c = config();
  // Counts on nothing listening on port 1 of the loopback address.
  c.endpoints = {"https://127.0.0.1:1/latest.json"};
  EXPECT_EQ(prepare(c).status, UpdateStatus::check_failed);
  EXPECT_TRUE(nothing_written());
}

// The values differ from field to field, so two swapped fields would show. "key text" is no valid
// key and still comes through: the conversion only copies, and Updater::create() is what judges
// the key.
TEST(UpdaterConfigTest, TakesEachFieldFromTheConfiguration) {
  Config config;
  config.version = "1.2.3";
  config.update_endpoint = "https://updates.example/latest.json";
  config.update_public_key = "key text";
  config.update_ca_file = "/etc/extra-ca.pem";
  config.update_target = "linux";
  config.update_arch = "aarch64";
  config.installer_kind = "elf";
  const UpdaterConfig u = updater_config(config);
  EXPECT_EQ(u.endpoints, std::vector<std::string>{"https://updates.example/latest.json"});
  EXPECT_EQ(u.public_key, "key text");
  EXPECT_EQ(u.current_version, "1.2.3");
  EXPECT_EQ(std::tuple(u.target, u.arch, u.installer_kind), std::tuple("linux", "aarch64", "elf"));
  EXPECT_EQ(u.startable, std::vector<InstallerKind>{InstallerKind::elf});
  EXPECT_TRUE(u.passive);
  EXPECT_EQ(u.extra_ca_file, "/etc/extra-ca.pem");
}

// Depends on how the tests were configured, so it has to hold for builds with and without a key.
// With a key it also fails when the built-in endpoint or version is one that Updater::create()
// refuses.
TEST(UpdaterConfigTest, FromTheBuildConfiguration) {
  const Config config = build_config();
  const UpdaterConfig u = updater_config(config);
  // This Linux build is delivered as an ELF executable.
  EXPECT_EQ(std::tuple(u.target, u.installer_kind), std::tuple("linux", "elf"));
  // A build with a key (demo and test builds make their own) has a working updater; a release
  // build without its key has none and never checks.
  EXPECT_EQ(Updater::create(u).has_value(), !config.update_public_key.empty());
  // The built-in text is a whole minisign public key file: its comment line varies in length
  // with the key id (minisign writes the id without leading zeros), so its size says nothing.
  if (!config.update_public_key.empty()) EXPECT_TRUE(parse_public_key(config.update_public_key));
}

// The task as setup starts it: the application's windows are closed before the installer
// starts; when it cannot start, its folder goes and the task ends without a word.
struct InstallerPlatform : FakePlatform {
  std::vector<std::string> started;
  bool start_program(const fs::path& program, const std::vector<std::string>& arguments) override {
    started.push_back(program.string());
    for (const auto& a : arguments) started.push_back(a);
    EXPECT_TRUE(fs::exists(program));
    return FakePlatform::start_program(program, arguments);
  }
};

TEST_F(UpdaterTest, TheBackgroundTaskClosesTheWindowsBeforeStartingTheInstaller) {
  server.answer("/files/update", {200, installer});
  offer("0.1.2", "linux-x86_64-elf", ours.sign(installer, "version:0.1.2"));
  Config config = build_config();
  config.version = "0.1.1";
  config.update_endpoint = server.url(kManifestPath);
  config.update_public_key = ours.configured_text();
  config.update_ca_file = QV_TEST_TLS_CERT;
  config.update_target = "linux";
  config.update_arch = "x86_64";
  config.installer_kind = "elf";
  InstallerPlatform platform;

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run_update_check(AppHandle(platform, config));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ASSERT_EQ(platform.started.size(), 3u);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "close windows", "start " + platform.started[0] + " --passive --update", "loop ends"}));
  const fs::path program = platform.started[0];
  EXPECT_EQ(program.filename(), "quarvel-setup.run");
  EXPECT_EQ(program.parent_path().parent_path(), fs::temp_directory_path());
  EXPECT_EQ(std::vector(platform.started.begin() + 1, platform.started.end()),
            (std::vector<std::string>{"--passive", "--update"}));
  EXPECT_FALSE(fs::exists(program.parent_path())) << "removed after the failed start";

  // A build without a key never asks the release server.
  config.update_public_key.clear();
  InstallerPlatform keyless;
  const auto before = server.requests().size();
  run_update_check(AppHandle(keyless, config));
  EXPECT_TRUE(keyless.calls.empty());
  EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace qv::update
