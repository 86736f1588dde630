#include <gtest/gtest.h>

#include "shell/GameMain.h"

TEST(GameMain, VersionEndsNormally) {
  char prog[] = "talmor";
  char flag[] = "--version";
  char* argv[] = {prog, flag};
  EXPECT_EQ(RunTalmor(2, argv), 0);
}
