#pragma once
// Writers of the two formats the engine reads itself, for the tests and the data generator.
//
// TGA: uncompressed true-colour (image type 2) or grey (type 3 for depth 8), no colour map,
// the pixels exactly as given (rows in the order given, BGR or BGRA bytes).
//
// QTEX, little-endian, no padding:
//   0 magic 0xAAAAAAAA | 4 version 256 | 8 width | 12 height | 16 pixel code | 20 image count
//   (uint32 each) | 24 mipmap (byte 0/1) | 25 disable compression (byte 0/1) | 26 anisotropy
//   (int32) | 30 pixels: width x height x code x count bytes (code 5 stores 5 bytes a pixel).
// Suppress resizing is not stored.
#include <cstdint>
#include <string>
#include <vector>

class TImageFileData;

// depth 8, 24 or 32; pixels must hold width x height x depth/8 bytes. id: the image ID field.
std::string EncodeTGA(int width, int height, int depth, const std::vector<uint8_t>& pixels,
                      const std::string& id = {});
// The image's pixel block is written as held (it must hold the byte count above).
std::string EncodeQTEX(const TImageFileData& image);

// The encodings written to a file (atomically: a failed write keeps the old file).
void WriteTGA(const std::string& fileName, int width, int height, int depth, const std::vector<uint8_t>& pixels);
void WriteQTEX(const std::string& fileName, const TImageFileData& image);
