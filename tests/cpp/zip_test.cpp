// Zip reading: archives made by the zip tool, hand-made ones, and damaged ones.
#include "update/zip.h"

#include <gtest/gtest.h>

#include "update_support.h"

namespace qv::update {
namespace {

namespace fs = std::filesystem;

// Checks the zip reader from both sides: what it must read and what it must refuse. Archives come
// from the zip tool, run in a temporary folder, or from make_zip in memory. Each reading test goes
// through read_zip_directory first and then hands an entry and the same archive bytes to
// read_zip_entry. The damage tests change single header bytes by their offset in the zip format,
// or edit an entry after the directory was read. The last test needs no archive and checks entry
// names alone.
TEST(Zip, ReadsWhatTheZipToolWrites) {
  test::TempDir dir;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Zeile " + std::to_string(i) + " der Installationsdatei\n";
  const std::string binary = test::fake_elf(std::string(300, '\0'));
  fs::create_directories(dir / "setup");
  test::write_file(dir / "setup" / "liesmich.txt", text);
  // An empty file gives an entry of size zero, which must read as an empty string and not as a
  // failure.
  test::write_file(dir / "setup" / "leer.txt", "");
  test::write_file(dir / "setup" / "quarvel.run", binary);
  // With -r the tool also writes an entry for the folder itself, and -X leaves out extra file
  // attributes.
  ASSERT_EQ(test::run_quietly({"/usr/bin/zip", "-r", "-X", "a.zip", "setup"}, dir.path()), 0);
  // -0 stores the bytes without compressing them, so this archive takes the reader through method
  // 0.
  ASSERT_EQ(test::run_quietly({"/usr/bin/zip", "-0", "-X", "stored.zip", "setup/quarvel.run"}, dir.path()), 0);

  const std::string archive = test::read_file(dir / "a.zip");
  const auto entries = read_zip_directory(archive);
  ASSERT_TRUE(entries);
  // A map compares names and contents without depending on the order in which zip wrote the
  // entries.
  std::map<std::string, std::string> files;
  for (const auto& e : *entries) {
    if (e.is_directory()) continue;
    const auto bytes = read_zip_entry(archive, e);
    ASSERT_TRUE(bytes) << e.name;
    files[e.name] = *bytes;
  }
  EXPECT_EQ(files, (std::map<std::string, std::string>{
                       {"setup/liesmich.txt", text}, {"setup/leer.txt", ""}, {"setup/quarvel.run", binary}}));
  // Shows that the loop above really met a folder entry and skipped it.
  EXPECT_TRUE(std::any_of(entries->begin(), entries->end(), [](const ZipEntry& e) { return e.is_directory(); }));
  const auto deflated =
      std::find_if(entries->begin(), entries->end(), [](auto& e) { return e.name == "setup/liesmich.txt"; });
  // Method 8 is deflate. The 2000 similar lines shrink well, so the smaller compressed size shows
  // that the text read back had to be decompressed.
  EXPECT_EQ(deflated->method, 8);
  EXPECT_LT(deflated->compressed_size, deflated->size);

  const std::string stored = test::read_file(dir / "stored.zip");
  const auto one = read_zip_directory(stored);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].method, 0);
  EXPECT_EQ(read_zip_entry(stored, (*one)[0]), binary);
}

TEST(Zip, FindsTheDirectoryBeforeAnArchiveComment) {
  std::string archive = test::make_zip({{"a.run", test::fake_elf()}});
  // The comment holds the end record's own signature, so a backward search that stops at the first
  // match would take bytes inside the comment for the end record.
  const std::string comment = "Kommentar mit PK\x05\x06 darin";
  // The end record closes with a two-byte little-endian comment length. The comment is 24 bytes
  // long, so the low byte is enough and the high byte stays zero.
  archive[archive.size() - 2] = static_cast<char>(comment.size());
  archive += comment;
  const auto entries = read_zip_directory(archive);
  ASSERT_TRUE(entries);
  EXPECT_EQ(read_zip_entry(archive, (*entries)[0]), test::fake_elf());
}

TEST(Zip, RejectsDamagedArchives) {
  const std::string good = test::make_zip({{"a.run", test::fake_elf()}, {"b.txt", "hallo"}});
  // The undamaged archive has to read completely, or the refusals below would prove nothing about
  // the changed bytes.
  ASSERT_TRUE(read_zip_directory(good));
  ASSERT_EQ(read_zip_entry(good, (*read_zip_directory(good))[0]), test::fake_elf());

  // A local header has 30 fixed bytes and "a.run" has 5, so the data begins at offset 35.
  const std::size_t data_at = 30 + 5;  // after the first local header and its name
  std::string flipped = good;
  flipped[data_at] ^= 1;  // CRC mismatch
  std::string bad_local = good;
  // Breaks the signature of the first local header while the central directory stays whole.
  bad_local[0] = 'X';
  std::string encrypted = good;
  // The first central header belongs to a.run. Its flags start at offset 8, and bit 0 marks the
  // entry as encrypted.
  encrypted[good.find("PK\x01\x02") + 8] |= 1;
  std::string unknown_method = good;
  unknown_method[good.find("PK\x01\x02") + 10] = 12;  // bzip2
  std::string long_entry = good;
  // Offset 20 is the low byte of the four-byte compressed size, so the declared size becomes at
  // least 240.
  long_entry[good.find("PK\x01\x02") + 20] = char(0xF0);  // compressed size beyond the archive

  for (const auto& [what, archive] : std::vector<std::pair<const char*, std::string>>{{"crc", flipped},
                                                                                      {"local header", bad_local},
                                                                                      {"encrypted", encrypted},
                                                                                      {"method", unknown_method},
                                                                                      {"size", long_entry}}) {
    // In all five cases the directory itself still reads. The damage has to be noticed when the
    // entry is read.
    const auto entries = read_zip_directory(archive);
    ASSERT_TRUE(entries) << what;
    EXPECT_FALSE(read_zip_entry(archive, (*entries)[0])) << what;
  }

  std::string wrong_count = good;
  // Without a comment the end record is the last 22 bytes. The total count at offset 10 and this
  // disk's count at offset 8 both become 3, so they agree with each other but not with the two
  // entries present.
  wrong_count[good.size() - 22 + 10] = 3;
  wrong_count[good.size() - 22 + 8] = 3;
  std::string directory_outside = good;
  // Offset 19 is the top byte of the directory offset, which now points at least 0x7F000000 bytes
  // in, about 2 GiB.
  directory_outside[good.size() - 22 + 19] = 0x7F;
  std::string two_disks = good;
  two_disks[good.size() - 22 + 4] = 1;
  // These must fail as early as the directory. "cut" leaves 21 of the end record's 22 bytes, and
  // "text" begins with a local header signature but has no end record.
  for (const auto& [what, archive] :
       std::vector<std::pair<const char*, std::string>>{{"empty", ""},
                                                        {"no end record", good.substr(0, good.size() - 22)},
                                                        {"cut", good.substr(0, good.size() - 1)},
                                                        {"count", wrong_count},
                                                        {"directory offset", directory_outside},
                                                        {"disks", two_disks},
                                                        {"text", "PK\x03\x04 not a zip"}})
    EXPECT_FALSE(read_zip_directory(archive)) << what;
}

TEST(Zip, DeflatedEntryLongerThanDeclaredIsRejected) {
  test::TempDir dir;
  test::write_file(dir / "big.txt", std::string(10000, 'a'));
  ASSERT_EQ(test::run_quietly({"/usr/bin/zip", "-X", "a.zip", "big.txt"}, dir.path()), 0);
  std::string archive = test::read_file(dir / "a.zip");
  auto entries = read_zip_directory(archive);
  ASSERT_TRUE(entries);
  auto entry = (*entries)[0];
  ASSERT_EQ(entry.method, 8);
  // Only the copied entry changes. The archive still unpacks to 10000 bytes, so 9999 is one too
  // few and 10001 below is one too many.
  entry.size = 9999;
  EXPECT_FALSE(read_zip_entry(archive, entry));
  entry.size = 10001;
  EXPECT_FALSE(read_zip_entry(archive, entry));
}

TEST(Zip, DeclaredSizeBeyondWhatDeflateCanMakeIsRejected) {
  test::TempDir dir;
  test::write_file(dir / "small.txt", std::string(100, 'a'));
  ASSERT_EQ(test::run_quietly({"/usr/bin/zip", "-X", "a.zip", "small.txt"}, dir.path()), 0);
  const std::string archive = test::read_file(dir / "a.zip");
  auto entries = read_zip_directory(archive);
  ASSERT_TRUE(entries);
  auto entry = (*entries)[0];
  ASSERT_EQ(entry.method, 8);
  // A few compressed bytes claiming 4 GiB: refused before any memory is set aside for it.
  entry.size = 0xFFFFFFFE;
  EXPECT_FALSE(read_zip_entry(archive, entry));
  // Deflate makes at most 258 bytes from two bits, which is 1032 per compressed byte. This is one
  // more than that rate allows for one extra byte: a compressed size of 5 would give 6 * 1032 + 1
  // = 6193.
  entry.size = (entry.compressed_size + 1) * 1032 + 1;
  EXPECT_FALSE(read_zip_entry(archive, entry));
  // The true size reads again, so the two refusals came from the declared size alone.
  entry.size = 100;
  EXPECT_TRUE(read_zip_entry(archive, entry));
}

TEST(Zip, NamesThatStayInTheFolder) {
  // ".." counts only as a whole path component, so "..setup.run" passes. Yet "a/.." is refused
  // although it would end in the folder itself. Backslashes separate components too, and a leading
  // separator or drive letter is refused.
  const std::pair<const char*, bool> cases[] = {
      {"setup.run", true},
      {"a/b/setup.run", true},
      {"a/./setup.run", true},
      {"..setup.run", true},
      {"a/..b/c", true},
      {"setup/", true},
      {"", false},
      {"../setup.run", false},
      {"a/../../setup.run", false},
      {"a/..", false},
      {"..", false},
      {"..\\setup.run", false},
      {"a\\..\\..\\setup.run", false},
      {"/tmp/setup.run", false},
      {"\\Windows\\setup.exe", false},
      {"C:setup.exe", false},
      {"C:\\setup.exe", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(is_contained_zip_name(name), ok) << name;
  // The explicit length keeps the NUL and the "b" in the name. As a plain literal it would arrive
  // as just "a".
  EXPECT_FALSE(is_contained_zip_name(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace qv::update
