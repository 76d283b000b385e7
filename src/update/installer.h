// Installers inside an update file: which kind a file is, taking the installer out of a zip
// archive, where it is written, and the command line that starts it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::update {

enum class InstallerKind {
  nsis,  // Windows executable: the setup program
  msi,   // Windows Installer package, started through msiexec.exe
  elf,   // ELF executable: the installer of the Linux build
};

enum class FileKind { windows_executable, msi, elf, zip, unknown };

// The installer kinds a build for `target` can start: "windows" the setup program and MSI
// packages, "linux" ELF executables; none for other targets.
std::vector<InstallerKind> startable_installers(std::string_view target);

// Recognised from the leading signature bytes, never from a name.
FileKind file_kind(std::string_view bytes);

struct Installer {
  InstallerKind kind;
  std::string bytes;
};

// The installer in an update file: the file itself, or in a zip archive the first entry named
// *.exe, *.msi or *.run (any case). Its kind must be one of `startable`. An archive holding any
// entry name that leads out of its folder is rejected as a whole.
std::optional<Installer> take_installer(std::string_view update_file, std::span<const InstallerKind> startable);

struct Command {
  std::filesystem::path program;
  std::vector<std::string> arguments;
};

// How an installer at `file` is started as an update of the installed program:
//   nsis  file /P /UPDATE                  (/P only when passive)
//   msi   msiexec.exe /i file /passive     (/passive only when passive)
//   elf   file --passive --update          (--passive only when passive)
Command installer_command(InstallerKind kind, const std::filesystem::path& file, bool passive);

// The name the installer is written under: always ours, never one from the update file.
std::string installer_file_name(InstallerKind kind);

struct PreparedInstaller {
  std::filesystem::path folder;  // fresh, private; holds only the installer
  std::filesystem::path file;
  Command command;
};

// Writes the installer into a new private folder under `temp_root`. Nothing is left behind
// when it fails.
std::optional<PreparedInstaller> write_installer(const Installer& installer, const std::filesystem::path& temp_root,
                                                 bool passive);

}  // namespace qv::update
