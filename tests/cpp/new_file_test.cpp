// A new file in a folder below the pictures folder, where other users may have planted links and
// folders, on the real file system.
#include "platform/gtk/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Tests one set of folder rules at two levels: folder_refusal judges an owner and a mode passed as
// plain numbers, and write_new_file runs on a real tree below the temporary folder. The fixture
// builds a fresh tree for each test, and its write() helper aims at the same pictures folder,
// subfolder and name pattern every time, so a test only prepares what stands in the way and then
// looks at what is on disk. An empty result means the file was written; an error means it was
// refused.
constexpr uid_t kMe = 1000, kOther = 65534;

TEST(FolderRefusal, OnlyTheUsersOwnFolderThatNobodyElseMayChange) {
  const struct {
    uid_t owner;
    mode_t mode;
    bool refused;
  } cases[] = {
      {kMe, S_IFDIR | 0755, false},   {kMe, S_IFDIR | 0700, false},   {kMe, S_IFDIR | 0555, false},
      {kOther, S_IFDIR | 0755, true}, {kOther, S_IFDIR | 0700, true}, {0, S_IFDIR | 0755, true},
      {kMe, S_IFDIR | 0775, true},    {kMe, S_IFDIR | 0757, true},    {kMe, S_IFDIR | 0777, true},
      {kMe, S_IFDIR | 01777, true},  // the sticky bit protects others' entries, not the folder
      {kMe, S_IFDIR | 0720, true},
  };
  for (const auto& c : cases) {
    // Group or others having write permission is enough for a refusal: 0775 fails by bit 0020,
    // 0757 by bit 0002, 0720 by 0020 alone. 0555 passes although the owner cannot write either,
    // and root as owner is refused like any other user.
    const auto refusal = folder_refusal(c.owner, c.mode, kMe);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.owner << " " << std::oct << c.mode;
    if (refusal) EXPECT_NE(refusal->find("nichts gespeichert"), std::string::npos) << *refusal;
  }
}

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
    // `pictures` is left out on purpose: each test decides whether it is missing, a folder or a
    // plain file.
    fs::create_directories(elsewhere);
  }
  void TearDown() override { fs::remove_all(root); }

  std::optional<Error> write(std::string_view bytes = "PNG") {
    return write_new_file(
        pictures, "Quarvel", [](int n) { return "bild-" + std::to_string(n) + ".png"; }, bytes);
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool empty(const fs::path& folder) { return fs::is_empty(folder); }

  fs::path root = fs::temp_directory_path() / ("qv-new-file-test-" + std::to_string(::getpid()));
  // The order matters: each path is built from one declared before it.
  fs::path pictures = root / "Bilder", folder = pictures / "Quarvel", elsewhere = root / "anderswo";
};

TEST_F(NewFileTest, CreatesBothFoldersAndTakesTheFirstFreeName) {
  ASSERT_FALSE(write("eins"));
  ASSERT_FALSE(write("zwei"));
  EXPECT_EQ(read(folder / "bild-1.png"), "eins");
  EXPECT_EQ(read(folder / "bild-2.png"), "zwei");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // 0022 are the write bits of group and others; read permission is left to the umask.
  EXPECT_EQ(st.st_mode & 0022, 0u);
  ASSERT_EQ(::stat((folder / "bild-1.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0022, 0u);
}

TEST_F(NewFileTest, ALinkInPlaceOfTheFolderIsRefusedAndLeftAlone) {
  fs::create_directories(pictures);
  // The link leads to an existing folder, so code that followed it would succeed and leave a file
  // in `elsewhere`.
  fs::create_directory_symlink(elsewhere, folder);
  const auto error = write();
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find(folder.string()), std::string::npos) << error->message;
  EXPECT_TRUE(empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(folder));
}

TEST_F(NewFileTest, AFolderOthersMayChangeIsRefused) {
  fs::create_directories(folder);
  // Set after creation, because the umask would otherwise take bits away from 0777.
  fs::permissions(folder, fs::perms::all);
  const auto error = write();
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("chmod go-w"), std::string::npos) << error->message;
  EXPECT_TRUE(empty(folder));
}

TEST_F(NewFileTest, AnotherUsersFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directories(folder);
  ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
  const auto error = write();
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("anderen Benutzer"), std::string::npos) << error->message;
  EXPECT_TRUE(empty(folder));
}

TEST_F(NewFileTest, TakenNamesAreSkippedWhateverTakesThem) {
  fs::create_directories(folder);
  std::ofstream(folder / "bild-1.png") << "alt";
  // A check that follows links would call this name free, and opening it for writing would then
  // create the file at the far end.
  fs::create_symlink(elsewhere / "gepflanzt.desktop", folder / "bild-2.png");  // leads nowhere
  std::ofstream(elsewhere / "vorhanden") << "vorhanden";
  fs::create_symlink(elsewhere / "vorhanden", folder / "bild-3.png");
  // Names 1 to 3 are held by a file, a dangling link and a link to a file, so the text must land
  // in bild-4.png.
  ASSERT_FALSE(write("neu"));
  EXPECT_EQ(read(folder / "bild-1.png"), "alt");
  EXPECT_EQ(read(elsewhere / "vorhanden"), "vorhanden");
  EXPECT_FALSE(fs::exists(elsewhere / "gepflanzt.desktop"));
  EXPECT_TRUE(fs::is_symlink(folder / "bild-2.png"));
  EXPECT_EQ(read(folder / "bild-4.png"), "neu");
}

TEST_F(NewFileTest, APicturesFolderThatIsAFileIsReported) {
  std::ofstream(pictures) << "im Weg";
  const auto error = write();
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find(pictures.string()), std::string::npos) << error->message;
}

}  // namespace
}  // namespace qv::platform
