// The fixed texts the device raises: the picture decoders' errors and the display's and
// movies' failures. data/Messages.h names them again beside the program's other texts.
#pragma once

namespace OrlithMsg {

// Picture decoders.
inline constexpr const char* kInvalidXyz = "Invalid XYZ Image";
inline constexpr const char* kInvalidPng = "Invalid PNG Image";
inline constexpr const char* kUnsupportedPng = "Unsupported PNG Image";
inline constexpr const char* kZlibError = "Zlib Error";
inline constexpr const char* kBitmapEmpty = "A bitmap is empty";
inline constexpr const char* kFormatIllegal = "An image format is illegal";
inline constexpr const char* kStreamRead = "Stream read error";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

// Display device and movies; %s is the symbolic name of the failing code.
inline constexpr const char* kDirectDrawError = "DirectDraw Error(%s)";
inline constexpr const char* kUnableToUseDirectShow = "Unable to use DirectShow";
inline constexpr const char* kDirectShowError = "DirectShow Error(%s)";
inline constexpr const char* kOutOfMemory = "Out of memory";

}  // namespace OrlithMsg
