// Installers in update files: kinds by signature bytes, taking them out of zip archives,
// command lines and the private folder they are written to.
#include "update/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "update_support.h"

namespace qv::update {
namespace {

namespace fs = std::filesystem;

// Follows an update from raw bytes to a command ready to start: the kind is read from the leading
// bytes, the installer is taken from the file itself or from a zip archive, and it is then written
// to a new folder together with its command line. The samples are short strings that carry little
// more than a signature, so nothing here can really be installed. The explicit length covers the
// eight signature bytes and the eight characters after them.
const std::string kMsi("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 package", 16);
const std::string kExe = "MZ\x90 setup program";

TEST(Installer, KindFromSignatureBytes) {
  const std::pair<std::string, FileKind> cases[] = {
      {kExe, FileKind::windows_executable},
      {kMsi, FileKind::msi},
      {test::fake_elf(), FileKind::elf},
      {test::make_zip({}), FileKind::zip},
      {test::make_zip({{"a", "b"}}), FileKind::zip},
      {"#!/bin/sh\necho installer\n", FileKind::unknown},
      {"M", FileKind::unknown},
      {"\x7F"
       "EL",
       FileKind::unknown},
      {"", FileKind::unknown},
      {"<html>MZ</html>", FileKind::unknown},
  };
  for (const auto& [bytes, kind] : cases) EXPECT_EQ(file_kind(bytes), kind) << bytes;
}

TEST(Installer, TakesTheInstallerFromTheFileOrArchive) {
  const std::vector<InstallerKind> linux_kinds = startable_installers("linux");
  const std::vector<InstallerKind> windows_kinds = startable_installers("windows");
  // Order matters in these comparisons, and an unknown system gets an empty list, not an error.
  EXPECT_EQ(linux_kinds, std::vector<InstallerKind>{InstallerKind::elf});
  EXPECT_EQ(windows_kinds, (std::vector<InstallerKind>{InstallerKind::nsis, InstallerKind::msi}));
  EXPECT_TRUE(startable_installers("plan9").empty());

  const std::string elf = test::fake_elf("new");
  const struct {
    const char* what;
    std::string file;
    // A reference to one of the two lists above, which outlive the table. The same bytes are
    // accepted or refused depending on this list.
    const std::vector<InstallerKind>& startable;
    // Empty where nothing may be taken; the bytes column is then not compared.
    std::optional<InstallerKind> kind;
    std::string bytes;
  } cases[] = {
      {"ELF itself", elf, linux_kinds, InstallerKind::elf, elf},
      {"setup program itself", kExe, windows_kinds, InstallerKind::nsis, kExe},
      {"MSI itself", kMsi, windows_kinds, InstallerKind::msi, kMsi},
      {"setup program where only ELF starts", kExe, linux_kinds, std::nullopt, ""},
      {"ELF where only Windows kinds start", elf, windows_kinds, std::nullopt, ""},
      {"no installer", "#!/bin/sh\nrm -rf ~\n", linux_kinds, std::nullopt, ""},
      {"first installer name in the archive",
       test::make_zip({{"liesmich.txt", "x"}, {"bin/", ""}, {"bin/quarvel-0.1.2.run", elf}, {"b.run", "MZ"}}),
       linux_kinds, InstallerKind::elf, elf},
      {"names in any case", test::make_zip({{"SETUP.EXE", kExe}}), windows_kinds, InstallerKind::nsis, kExe},
      {"msi in the archive", test::make_zip({{"a.txt", ""}, {"setup.msi", kMsi}, {"setup.exe", kExe}}), windows_kinds,
       InstallerKind::msi, kMsi},
      {"the named entry is no installer", test::make_zip({{"setup.run", "#!/bin/sh\n"}, {"b.run", elf}}), linux_kinds,
       std::nullopt, ""},
      {"archive in the archive", test::make_zip({{"inner.exe", test::make_zip({{"a.run", elf}})}}), linux_kinds,
       std::nullopt, ""},
      {"installer without an installer name", test::make_zip({{"quarvel", elf}}), linux_kinds, std::nullopt, ""},
      {"empty archive", test::make_zip({}), linux_kinds, std::nullopt, ""},
      {"entry leaving the folder", test::make_zip({{"setup.run", elf}, {"../evil.run", elf}}), linux_kinds,
       std::nullopt, ""},
      {"absolute entry", test::make_zip({{"/tmp/evil.run", elf}}), linux_kinds, std::nullopt, ""},
      {"drive entry", test::make_zip({{"C:\\evil.exe", kExe}}), windows_kinds, std::nullopt, ""},
  };
  // In an archive the first entry with an installer name decides: a script called setup.run is not
  // skipped in favour of the real ELF in b.run. One entry that leads out of the folder refuses the
  // whole archive, even when a good setup.run comes before it.
  for (const auto& c : cases) {
    const auto installer = take_installer(c.file, c.startable);
    // Has to be an ASSERT: once both sides agree, getting past the next line means that c.kind is
    // set as well and may be dereferenced.
    ASSERT_EQ(installer.has_value(), c.kind.has_value()) << c.what;
    if (!installer) continue;
    EXPECT_EQ(installer->kind, *c.kind) << c.what;
    EXPECT_EQ(installer->bytes, c.bytes) << c.what;
  }
}

TEST(Installer, CommandLines) {
  const fs::path file = "/tmp/quarvel-update-1/quarvel-setup.run";
  // Passive mode adds one switch, while the update switch of nsis and elf is there either way. An
  // MSI is not a program itself, so msiexec.exe is started and the file becomes an argument.
  const struct {
    InstallerKind kind;
    bool passive;
    fs::path program;
    std::vector<std::string> arguments;
  } cases[] = {
      {InstallerKind::nsis, true, file, {"/P", "/UPDATE"}},
      {InstallerKind::nsis, false, file, {"/UPDATE"}},
      {InstallerKind::msi, true, "msiexec.exe", {"/i", file.string(), "/passive"}},
      {InstallerKind::msi, false, "msiexec.exe", {"/i", file.string()}},
      {InstallerKind::elf, true, file, {"--passive", "--update"}},
      {InstallerKind::elf, false, file, {"--update"}},
  };
  for (const auto& c : cases) {
    const Command command = installer_command(c.kind, file, c.passive);
    EXPECT_EQ(command.program, c.program);
    EXPECT_EQ(command.arguments, c.arguments);
  }
  EXPECT_EQ(installer_file_name(InstallerKind::nsis), "quarvel-setup.exe");
  EXPECT_EQ(installer_file_name(InstallerKind::msi), "quarvel-setup.msi");
  EXPECT_EQ(installer_file_name(InstallerKind::elf), "quarvel-setup.run");
}

TEST(Installer, WrittenIntoAFreshPrivateFolder) {
  test::TempDir root;
  const Installer installer{InstallerKind::elf, test::fake_elf("payload")};
  // The last argument asks for passive mode, which shows up in the command checked below. Two
  // calls with equal arguments must still get separate folders.
  const auto first = write_installer(installer, root.path(), true);
  const auto second = write_installer(installer, root.path(), true);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->folder, second->folder);
  EXPECT_EQ(first->folder.parent_path(), root.path());
  EXPECT_EQ(first->file, first->folder / "quarvel-setup.run");
  EXPECT_EQ(test::read_file(first->file), installer.bytes);
  // An exact comparison, so any permission for group or others fails it. The file needs the
  // execute bit too, because it is the program that gets started.
  EXPECT_EQ(fs::status(first->folder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(first->file).permissions(), fs::perms::owner_all);
  // Counts the folder's entries: the installer must be alone, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(first->folder), fs::directory_iterator()), 1);
  EXPECT_EQ(first->command.program, first->file);
  EXPECT_EQ(first->command.arguments, (std::vector<std::string>{"--passive", "--update"}));

  const auto msi = write_installer({InstallerKind::msi, kMsi}, root.path(), true);
  ASSERT_TRUE(msi);
  // Read by msiexec.exe and not started itself, so it gets no execute bit.
  EXPECT_EQ(fs::status(msi->file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Installer, NothingLeftWhenTheFolderCannotBeWritten) {
  test::TempDir root;
  test::write_file(root / "a-file", "not a folder");
  // The parent is a regular file here and does not exist in the next call; both must yield
  // nothing.
  EXPECT_FALSE(write_installer({InstallerKind::elf, test::fake_elf()}, root / "a-file", true));
  EXPECT_FALSE(write_installer({InstallerKind::elf, test::fake_elf()}, root / "missing", true));
  // The one entry is a-file itself. Creating the missing folder on the way would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qv::update
