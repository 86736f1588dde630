#include "shell/GameMain.h"

#include <cstdio>
#include <cstring>

int RunTalmor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("talmor %s\n", TALMOR_VERSION);
      return 0;
    }
  }
  std::fprintf(stderr, "talmor: the player cannot show a game yet\n");
  return 0;
}
