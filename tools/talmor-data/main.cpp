// talmor-data: the game data converter beside the player.
#include <iostream>
#include <string>
#include <vector>

#include "check/GameCheck.h"
#include "data/DataVerbs.h"
#include "device/PictureVerb.h"

namespace {

void Usage(std::ostream& out) {
  out << "Usage:\n"
      << kDataVerbUsage << kCheckVerbUsage
      << "  talmor-data picture FILE [-o OUT.png]\n"
         "      Decodes an XYZ, PNG or BMP picture with the player's decoders and\n"
         "      prints WIDTHxHEIGHT and indexed or truecolour; -o writes it as PNG.\n"
         "  talmor-data --help\n"
         "Exit status: 0 done, 1 the conversion failed (check: an error found),\n"
         "2 a bad command line.\n";
}

}  // namespace

// The verb is the first argument after the program name. With no arguments the usage goes to
// stderr with status 2, while an explicit help request prints it to stdout with status 0.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage(std::cerr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Usage(std::cout);
    return 0;
  }
  // dump, build and check receive the whole argument list with the verb still first; picture
  // receives it with the verb removed.
  if (args[0] == "dump" || args[0] == "build") return RunDataVerb(args, std::cout, std::cerr);
  if (args[0] == "check") return RunCheckVerb(args, std::cout, std::cerr);
  if (args[0] == "picture")
    return RunPictureVerb(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                          std::cerr);
  // An unknown verb is a bad command line, so it exits with status 2 like a missing one.
  std::cerr << "talmor-data: unknown verb " << args[0] << "\n";
  Usage(std::cerr);
  return 2;
}
