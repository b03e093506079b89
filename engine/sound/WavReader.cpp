/*
 * Parses a RIFF/WAVE byte buffer into TWavData. LoadWavStream checks each chunk header's size
 * against the bytes left, then hands fmt, data, cue and labl chunks to helpers that fill in the
 * format, the samples and the markers. The fmt chunk must come before data, and a cue chunk must
 * come before its labl chunks for their labels to attach. ReadSoundFile loads a whole file into
 * memory, and LoadWavFile passes those bytes to the stream parser.
 */
#include "engine/sound/WavReader.h"

#include <AL/al.h>

#include <cerrno>
#include <cstring>

#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"

namespace {

constexpr size_t kRiffHeader = 12;
constexpr size_t kFmtSize = 16;
constexpr size_t kCuePointSize = 24;

// Little-endian fields of a byte view; callers check the bounds first.
uint16_t U16(std::string_view b, size_t at) {
  // Bytes 0x44 then 0xAC at at give 0xAC44, that is 44100.
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
  return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

[[noreturn]] void Fail(const std::string& what) { throw EEngineError("LoadWavStream: " + what); }

void ReadFormat(std::string_view chunk, TWavData& wav) {
  if (chunk.size() < kFmtSize) Fail(Format("fmt chunk of %d bytes is too small", int(chunk.size())));
  const uint16_t tag = U16(chunk, 0);
  const uint16_t channels = U16(chunk, 2);
  const uint32_t rate = U32(chunk, 4);
  const uint16_t bits = U16(chunk, 14);
  if (tag != 1) Fail("copressed wav formats not supported");
  if (channels != 1 && channels != 2) Fail("only mono and stereo channels supported");
  if (bits != 8 && bits != 16) Fail("unsupported sample rate (only 8 and 16 allowed)");
  // Rates above INT32_MAX are clamped so the int field never turns negative.
  wav.Frequency = rate > uint32_t(INT32_MAX) ? INT32_MAX : int(rate);
  if (channels == 1)
    wav.Format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  else
    wav.Format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

void ReadCue(std::string_view chunk, TWavData& wav) {
  if (chunk.size() < 4) Fail("cue chunk without a point count");
  const uint32_t count = U32(chunk, 0);
  // Dividing the space left, rather than multiplying the count, cannot overflow: a 52-byte chunk
  // allows (52-4)/24 = 2 points.
  if (count > (chunk.size() - 4) / kCuePointSize) Fail(Format("cue point count %u runs past its chunk", count));
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 4 + i * kCuePointSize;
    // Each 24-byte point holds its id at offset 0 and its sample position at offset 20; the label
    // stays empty until a labl chunk names it.
    wav.Markers.push_back({int32_t(U32(chunk, at)), std::string(), int32_t(U32(chunk, at + 20))});
  }
}

void ReadLabel(std::string_view chunk, TWavData& wav) {
  if (chunk.size() < 4) Fail("labl chunk without a cue id");
  const int32_t id = int32_t(U32(chunk, 0));
  std::string_view text = chunk.substr(4);
  // Text ends at the first NUL; when there is none, find's npos is clamped to the size.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  for (TMarker& m : wav.Markers)
    if (m.CueId == id) {
      m.Label = std::string(text);
      break;
    }
}

}  // namespace

bool LoadWavStream(std::string_view bytes, TWavData& wav) {
  bool fmtSeen = false;
  bool dataRead = false;
  // The RIFF header is skipped without being checked; a buffer shorter than 12 bytes reads no
  // chunks and returns false.
  size_t pos = std::min(kRiffHeader, bytes.size());
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 8) Fail("chunk header runs past the end of the file");
    const std::string id(bytes.substr(pos, 4));
    const uint32_t size = U32(bytes, pos + 4);
    pos += 8;
    // Comparing against the bytes left keeps pos + size from overflowing.
    if (size > bytes.size() - pos)
      Fail(Format("chunk \"%s\" of %u bytes runs past the end of the file", EscapedText(id).c_str(), size));
    const std::string_view chunk = bytes.substr(pos, size);
    // Odd-sized chunks are followed by a pad byte (which some writers leave off at the end).
    size_t next = pos + size + (size & 1);
    if (id == "LIST" || id == "list") {
      if (size < 4) Fail(Format("LIST chunk of %u bytes has no list type", size));
      // An associated-data list holds chunks of its own: they are walked like the others.
      if (chunk.substr(0, 4) == "adtl") next = pos + 4;
    } else if (id == "fmt ") {
      ReadFormat(chunk, wav);
      fmtSeen = true;
    } else if (id == "data") {
      if (!fmtSeen) Fail("FmtChunk not found! ");
      // A later data chunk replaces an earlier one.
      wav.Data.assign(chunk.begin(), chunk.end());
      dataRead = true;
    } else if (id == "cue ") {
      ReadCue(chunk, wav);
    } else if (id == "labl") {
      ReadLabel(chunk, wav);
    }
    // Clamping lets a missing final pad byte end the loop instead of failing.
    pos = std::min(next, bytes.size());
  }
  return dataRead;
}

std::string ReadSoundFile(const std::string& fileName) {
  std::string bytes;
  // Cleared so a failed read that leaves errno unset reports ENOENT rather than a stale error.
  errno = 0;
  if (!ReadWholeFile(fileName, bytes))
    throw EEngineError(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                              std::strerror(errno ? errno : ENOENT)));
  return bytes;
}

bool LoadWavFile(const std::string& fileName, TWavData& wav) {
  return NamingFile(fileName, [&] { return LoadWavStream(ReadSoundFile(fileName), wav); });
}
