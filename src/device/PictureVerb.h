// The converter's "picture" verb: decode a picture with the player's own
// decoders, report its size and kind, and optionally write it out as PNG.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// args are the words after "picture": FILE [-o OUT.png]. Prints
// "WIDTHxHEIGHT indexed" or "WIDTHxHEIGHT truecolour" on out and returns 0;
// prints the decoder's (or the writer's) message on err and returns 1; returns
// 2 with a usage line on err for a bad command line. With -o an indexed picture
// becomes an 8-bit palette PNG with the same indices and all 256 palette
// entries, a truecolour one an RGB PNG.
int RunPictureVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
