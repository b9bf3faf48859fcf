// The child process a file is read in: its reply comes back however large, and every way it can
// fail to finish (memory, processor time, the clock, a crash, an exception) is an Error that says
// which, with no child left behind and the caller's own limits untouched.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "formats/assimp/BoundedChild.h"

namespace assimptest {
namespace {

assimp::ChildLimits Small() { return {std::uint64_t{256} << 20, 2, 4}; }

void ExpectNoChildLeft() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(BoundedChild, BringsBackTheChildsBytes) {
  auto reply = assimp::RunBounded([] { return std::vector<std::uint8_t>{1, 2, 3}; }, Small());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{1, 2, 3}));
  ExpectNoChildLeft();
}

// Far more than a pipe holds: the parent reads while the child writes.
TEST(BoundedChild, BringsBackAReplyLargerThanThePipe) {
  constexpr std::size_t kSize = std::size_t{48} << 20;
  auto reply = assimp::RunBounded(
      [] {
        std::vector<std::uint8_t> big(kSize);
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
        return big;
      },
      Small());
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_EQ(reply->size(), kSize);
  for (std::size_t i = 0; i < kSize; i += 4099) ASSERT_EQ((*reply)[i], static_cast<std::uint8_t>(i * 7)) << i;
  ExpectNoChildLeft();
}

// The work may send its reply before it returns (a reader, while it still holds assimp's scene):
// the child ends there, what the work would return is never made. Outside a child nothing is sent.
TEST(BoundedChild, EndsWhereTheWorkSendsItsReply) {
  auto reply = assimp::RunBounded(
      [] {
        const std::vector<std::uint8_t> sent{4, 5};
        assimp::SendReply(sent);
        return std::vector<std::uint8_t>{9};
      },
      Small());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{4, 5}));
  EXPECT_FALSE(assimp::SendReply(std::vector<std::uint8_t>{1}));
  ExpectNoChildLeft();
}

std::vector<std::uint8_t> TakeAllMemory() {
  std::list<std::vector<std::uint8_t>> blocks;
  while (true) blocks.emplace_back(std::size_t{16} << 20, std::uint8_t{1});  // touched, so resident too
}

std::vector<std::uint8_t> Spin() {
  volatile unsigned long long n = 0;
  while (true) n = n + 1;
}

std::vector<std::uint8_t> Sleep() {
  while (true) pause();
}

std::vector<std::uint8_t> Crash() {
  raise(SIGSEGV);
  return {};
}

std::vector<std::uint8_t> Throw() { throw std::runtime_error("nobody catches this"); }

std::vector<std::uint8_t> Exit() { _exit(7); }

struct FailureCase {
  const char* name;
  std::vector<std::uint8_t> (*work)();
  const char* message;
  assimp::ChildLimits limits = Small();
};

class BoundedChildFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BoundedChildFailure, IsAnErrorSayingWhatStoppedTheChild) {
  rlimit asBefore{}, cpuBefore{};
  getrlimit(RLIMIT_AS, &asBefore);
  getrlimit(RLIMIT_CPU, &cpuBefore);
  auto reply = assimp::RunBounded(GetParam().work, GetParam().limits);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message.rfind(GetParam().message, 0), 0u) << reply.error();
  ExpectNoChildLeft();
  rlimit asAfter{}, cpuAfter{};
  getrlimit(RLIMIT_AS, &asAfter);
  getrlimit(RLIMIT_CPU, &cpuAfter);
  EXPECT_EQ(asAfter.rlim_cur, asBefore.rlim_cur);
  EXPECT_EQ(cpuAfter.rlim_cur, cpuBefore.rlim_cur);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoundedChildFailure,
    ::testing::Values(FailureCase{"OutOfMemory", &TakeAllMemory, "the reader ran out of memory (limit 256 MiB)"},
                      // The clock far off: on a loaded machine 2 s of processor time can take
                      // longer than 4 s to use.
                      FailureCase{"ProcessorTime", &Spin, "the reader took longer than 2 s",
                                  {std::uint64_t{256} << 20, 2, 60}},
                      FailureCase{"Clock", &Sleep, "the reader took longer than 4 s"},
                      // With the sanitizers, which catch the signal: "crashed (the sanitizer's report ...)".
                      FailureCase{"Crash", &Crash, "the reader crashed ("},
                      FailureCase{"Exception", &Throw, "the reader failed with an unexpected exception"},
                      FailureCase{"ExitStatus", &Exit, "the reader stopped with exit status 7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedChild, TheDefaultsAreTwoGibibytesAtMostAndHalfAMinute) {
  const assimp::ChildLimits limits = assimp::DefaultLimits();
  EXPECT_GT(limits.memoryBytes, 0u);
  EXPECT_LE(limits.memoryBytes, std::uint64_t{2} << 30);
  EXPECT_EQ(limits.cpuSeconds, 30);
  EXPECT_EQ(limits.wallSeconds, 60);
  EXPECT_EQ(assimp::MemoryText(std::uint64_t{2} << 30), "2 GiB");
  EXPECT_EQ(assimp::MemoryText(std::uint64_t{1536} << 20), "1536 MiB");
}

} // namespace
} // namespace assimptest
