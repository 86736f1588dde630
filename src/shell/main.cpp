// Program entry of the player: everything it does is in GameMain.
#include "device/OrlithPlatform.h"
#include "shell/GameMain.h"

int main(int argc, char** argv) {
  const int exitCode = RunTalmor(argc, argv);
  PlatformProgramEnded(exitCode);
  return exitCode;
}
