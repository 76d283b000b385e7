// The owning file descriptor of the single-instance lock: exactly one owner closes it, once.
#include "platform/gtk/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace qv::platform {
namespace {

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, TheLastOwnerClosesTheDescriptorAndAMovedFromOneClosesNothing) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    UniqueFd first(fd);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), fd);
    UniqueFd third;
    third = std::move(second);
    first.reset();
    EXPECT_TRUE(is_open(fd)) << "closed by an owner it had left";
    third = std::move(third);
    EXPECT_TRUE(is_open(fd)) << "closed by a move onto itself";
  }
  EXPECT_FALSE(is_open(fd));

  // Taking another descriptor closes the one held before.
  const int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC), b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  UniqueFd holder(a);
  holder = UniqueFd(b);
  EXPECT_FALSE(is_open(a));
  EXPECT_TRUE(is_open(b));
  EXPECT_FALSE(UniqueFd(-1)) << "a failed open owns nothing";
}

}  // namespace
}  // namespace qv::platform
