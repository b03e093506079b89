#pragma once
// The gate in front of DevIL. DevIL's decoders trust their headers (a bitmap's data offset, a
// PNG cut short inside its pixel data), so every file is read into memory and its structure
// checked against the bytes present before DevIL sees it, and only the formats listed here
// reach DevIL at all, each with its decoder named (DevIL never guesses the type).
//
// Checked: TGA (header, colour map, uncompressed pixels or the run-length packets, palette
// indices), BMP (headers, palette and its indices, uncompressed or bit-field rows; run-length
// bitmaps are refused), PNG (signature, every chunk within the file with a matching CRC,
// IHDR, PLTE where needed, IDAT, IEND), JPEG (markers up to the frame header and its size).
// Every format: width x height x 4 must stay within 2^31-1 bytes.
#include <string>

enum class TImageFormat { None, TGA, BMP, PNG, JPEG };

// By the lower-cased extension: ".tga", ".bmp", ".png", ".jpg" and ".jpeg"; anything else None.
TImageFormat ImageFormatOf(const std::string& fileName);

// Empty when the bytes hold a well-formed file of that format; otherwise why not.
std::string CheckImageBytes(TImageFormat format, const std::string& bytes);

// Calls ilInit and iluInit once per process.
void InitDevIL();

// Reads, checks and decodes fileName into the DevIL image bound now. False with the reason in
// error (DevIL's own error text when its decoder fails).
bool LoadCheckedImage(const std::string& fileName, std::string& error);
