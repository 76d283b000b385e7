/*
 * Turns the bytes of an update file into an installer on disk and the command that starts it.
 * take_installer judges content by its leading bytes, unpacks a zip first and refuses a kind
 * missing from the caller's list; write_installer then stores the bytes in a new folder and builds
 * the command from the path it made. The two share no state: the Installer value carries kind and
 * bytes from one to the other.
 */
#include "update/installer.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "update/zip.h"

namespace qv::update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWindowsExecutable = "MZ";
constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Split in two because a hex escape takes every hex digit that follows: in one literal the E would
// become part of the number.
constexpr std::string_view kElf =
    "\x7F"
    "ELF";
constexpr std::string_view kZip = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";
constexpr std::string_view kInstallerSuffixes[] = {".exe", ".msi", ".run"};

// zip and unknown have no installer kind, so a zip inside a zip is refused: take_installer unpacks
// once.
std::optional<InstallerKind> installer_kind(FileKind kind) {
  switch (kind) {
    case FileKind::windows_executable: return InstallerKind::nsis;
    case FileKind::msi: return InstallerKind::msi;
    case FileKind::elf: return InstallerKind::elf;
    default: return std::nullopt;
  }
}

bool has_installer_suffix(std::string_view name) {
  std::string lower(name);
  // Only A to Z change, whatever the locale: E is 69 and becomes 101, which is e. Setup.EXE thus
  // ends with .exe, and bytes above 127 stay as they are.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return std::any_of(std::begin(kInstallerSuffixes), std::end(kInstallerSuffixes),
                     [&](std::string_view suffix) { return lower.ends_with(suffix); });
}

std::optional<std::string> installer_from_zip(std::string_view archive) {
  const auto entries = read_zip_directory(archive);
  if (!entries) return std::nullopt;
  if (!std::all_of(entries->begin(), entries->end(), [](const ZipEntry& e) { return is_contained_zip_name(e.name); }))
    return std::nullopt;
  // The first match decides: when it cannot be unpacked, or its bytes turn out to be of a refused
  // kind, later entries are not tried.
  for (const auto& entry : *entries)
    if (!entry.is_directory() && has_installer_suffix(entry.name)) return read_zip_entry(archive, entry);
  return std::nullopt;
}

std::string random_suffix() {
  std::random_device random;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string s;
  for (int i = 0; i < 16; ++i) s += "0123456789abcdef"[digit(random)];
  return s;
}

}  // namespace

std::vector<InstallerKind> startable_installers(std::string_view target) {
  if (target == "windows") return {InstallerKind::nsis, InstallerKind::msi};
  if (target == "linux") return {InstallerKind::elf};
  return {};
}

FileKind file_kind(std::string_view bytes) {
  if (bytes.starts_with(kWindowsExecutable)) return FileKind::windows_executable;
  if (bytes.starts_with(kCompoundFile)) return FileKind::msi;
  if (bytes.starts_with(kElf)) return FileKind::elf;
  if (bytes.starts_with(kZip) || bytes.starts_with(kEmptyZip)) return FileKind::zip;
  return FileKind::unknown;
}

std::optional<Installer> take_installer(std::string_view update_file, std::span<const InstallerKind> startable) {
  std::optional<std::string> unpacked;
  if (file_kind(update_file) == FileKind::zip) {
    unpacked = installer_from_zip(update_file);
    if (!unpacked) return std::nullopt;
  }
  // Points into unpacked or the caller's bytes without copying. The move in the last line ends its
  // use, so nothing may read it afterwards.
  const std::string_view bytes = unpacked ? std::string_view(*unpacked) : update_file;
  // The kind comes from the bytes: an entry named setup.exe that holds an MSI package counts as
  // msi.
  const auto kind = installer_kind(file_kind(bytes));
  if (!kind || std::find(startable.begin(), startable.end(), *kind) == startable.end()) return std::nullopt;
  return Installer{*kind, unpacked ? std::move(*unpacked) : std::string(update_file)};
}

Command installer_command(InstallerKind kind, const fs::path& file, bool passive) {
  switch (kind) {
    case InstallerKind::nsis: return passive ? Command{file, {"/P", "/UPDATE"}} : Command{file, {"/UPDATE"}};
    case InstallerKind::msi:
      return passive ? Command{"msiexec.exe", {"/i", file.string(), "/passive"}}
                     : Command{"msiexec.exe", {"/i", file.string()}};
    case InstallerKind::elf: return passive ? Command{file, {"--passive", "--update"}} : Command{file, {"--update"}};
  }
  return {};
}

std::string installer_file_name(InstallerKind kind) {
  switch (kind) {
    case InstallerKind::nsis: return "quarvel-setup.exe";
    case InstallerKind::msi: return "quarvel-setup.msi";
    case InstallerKind::elf: return "quarvel-setup.run";
  }
  return {};
}

std::optional<PreparedInstaller> write_installer(const Installer& installer, const fs::path& temp_root, bool passive) {
  // A folder of our own: creating it fails when the name exists, so nobody else's folder is used.
  std::error_code ec;
  fs::path folder;
  // create_directory returns false with ec clear when the folder already exists, and only then is
  // another name tried, at most 8 in all. An error, such as a missing temp_root, ends the call at
  // once.
  for (int attempt = 0; attempt < 8 && folder.empty(); ++attempt) {
    const fs::path candidate = temp_root / ("quarvel-update-" + random_suffix());
    if (fs::create_directory(candidate, ec)) folder = candidate;
    else if (ec) return std::nullopt;
  }
  if (folder.empty()) return std::nullopt;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);

  const fs::path file = folder / installer_file_name(installer.kind);
  bool written = !ec;
  if (written) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(installer.bytes.data(), static_cast<std::streamsize>(installer.bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream is
    // tested after it.
    out.close();
    written = static_cast<bool>(out);
  }
  if (written) {
    const auto mode =
        installer.kind == InstallerKind::elf ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(file, mode, fs::perm_options::replace, ec);
    written = !ec;
  }
  // A failure after the folder exists must arrive here through written; an early return above
  // would leave the folder behind.
  if (!written) {
    fs::remove_all(folder, ec);
    return std::nullopt;
  }
  return PreparedInstaller{folder, file, installer_command(installer.kind, file, passive)};
}

}  // namespace qv::update
