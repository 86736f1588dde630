// The pictures compiled into the program: the extra-font glyph sheet and the logos.
// ProgramResources.cpp is written by tools/talmor-resources; do not edit it by hand.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

// A program resource asked for by a name the program does not carry.
class EProgramResource : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "EXFONT" (an 8-bit 156 x 48 bitmap, glyphs where the colour is not black) and "LOGO1",
// "LOGO2", "LOGO3" (320 x 240 XYZ pictures). Names compare exactly. Raises
// EProgramResource "Resource not found: NAME" for any other name.
std::vector<uint8_t> ProgramResourceBytes(std::string_view name);
bool HasProgramResource(std::string_view name);
