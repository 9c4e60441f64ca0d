/*
 * Checks that a TemporaryDirectory removes its whole tree when its owner goes, and that a move
 * passes that duty on without removing anything early.
 */
#include "console/testing/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace console::testing {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryDirectory, GoesWithAllItHoldsAndAMoveHandsTheRemovalOn) {
  fs::path first;
  fs::path second;
  {
    TemporaryDirectory a("varn-tmp-");
    first = a.path();
    ASSERT_TRUE(fs::is_directory(first));
    fs::create_directory(first / "sub");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // move.
    std::ofstream(first / "sub" / "file") << "bytes";
    std::ofstream(first / ".hidden") << "bytes";

    TemporaryDirectory b(std::move(a));
    EXPECT_TRUE(a.path().empty());
    EXPECT_EQ(b.path(), first);
    EXPECT_TRUE(fs::exists(first / "sub" / "file")) << "the move removes nothing";

    TemporaryDirectory c("varn-tmp-");
    second = c.path();
    EXPECT_NE(second, first);
    c = std::move(b);
    EXPECT_FALSE(fs::exists(second)) << "assigning over a directory removes it";
    EXPECT_TRUE(fs::exists(first / ".hidden"));
  }
  // By now c held the first directory, so its destruction removed it.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(TemporaryDirectory().path().empty());
}

}  // namespace
}  // namespace console::testing
