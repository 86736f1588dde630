// Program entry of the player: everything it does is in GameMain.
#include "shell/GameMain.h"

int main(int argc, char** argv) { return RunTalmor(argc, argv); }
