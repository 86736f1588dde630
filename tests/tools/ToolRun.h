// Runs the built talmor-data program with its arguments and keeps what it printed.
#pragma once

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <string>

struct TRun {
  int Status;
  std::string Output;
};

// Standard output and standard error together; Status -1 when it did not exit normally.
inline TRun RunTalmorData(const std::string& arguments) {
  const std::string program = std::string(TALMOR_BINARY_DIR) + "/talmor-data";
  EXPECT_TRUE(std::filesystem::exists(program)) << "build the talmor-data target";
  FILE* pipe = popen((program + " " + arguments + " 2>&1").c_str(), "r");
  TRun run{-1, ""};
  if (!pipe) return run;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
