#pragma once

#include <string>
#include <vector>

// The tools' one PNG writer: 8-bit RGB or RGBA, not interlaced, compression level 9,
// no time or text chunks, so the same pixels always give the same bytes.
namespace tools {

// Encodes width x height pixels of channels bytes each (3 RGB, 4 RGBA), rows tightly
// packed, top row first. False, with out left empty, when the arguments or libpng fail.
bool encodePng(int width, int height, int channels, const unsigned char* pixels,
               std::vector<unsigned char>& out);

// Encodes as encodePng and writes the file, replacing it. False when either step fails;
// the reason goes to standard error.
bool writePng(const std::string& path, int width, int height, int channels, const unsigned char* pixels);

} // namespace tools
