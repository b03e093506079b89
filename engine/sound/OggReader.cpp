/*
 * Decodes a whole Ogg Vorbis file that is already in memory with libvorbisfile. TMemorySource and
 * its read, seek and tell callbacks let ov_open_callbacks treat the byte buffer as a seekable
 * file. TOpenedFile ties ov_clear to scope once the stream has opened, so the checks that throw
 * after opening still release the decoder. The decoded PCM is appended to a buffer that grows by
 * doubling until ov_read reports the end of the stream.
 */
#include "engine/sound/OggReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/sound/WavReader.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {

constexpr size_t kFirstBlock = 4096;
constexpr int kMinFree = 4096;

// The file's bytes as the decoder's data source.
struct TMemorySource {
  std::string_view bytes;
  size_t pos = 0;
};

size_t ReadSource(void* ptr, size_t size, size_t count, void* source) {
  auto& s = *static_cast<TMemorySource*>(source);
  if (size == 0) return 0;
  // Only whole items are copied, as fread does; at the end of the bytes 0 items are returned.
  const size_t items = std::min(count, (s.bytes.size() - s.pos) / size);
  std::memcpy(ptr, s.bytes.data() + s.pos, items * size);
  s.pos += items * size;
  return items;
}

int SeekSource(void* source, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<TMemorySource*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = ogg_int64_t(s.pos);
  else if (whence == SEEK_END) base = ogg_int64_t(s.bytes.size());
  else if (whence != SEEK_SET) return -1;
  const ogg_int64_t target = base + offset;
  // A target before the start or past the end fails with -1 and leaves the position unchanged.
  if (target < 0 || target > ogg_int64_t(s.bytes.size())) return -1;
  s.pos = size_t(target);
  return 0;
}

long TellSource(void* source) { return long(static_cast<TMemorySource*>(source)->pos); }

// ov_clear on every way out once the stream is open.
struct TOpenedFile {
  OggVorbis_File file{};
  bool open = false;
  ~TOpenedFile() {
    if (open) ov_clear(&file);
  }
};

}  // namespace

TOggPcm DecodeOggVorbis(std::string_view bytes) {
  TMemorySource source{bytes, 0};
  // The close callback is null because the bytes belong to the caller; with a seek callback the
  // stream opens as seekable.
  const ov_callbacks callbacks{ReadSource, SeekSource, nullptr, TellSource};
  TOpenedFile vf;
  // ov_open_callbacks returns 0 on success and a negative code otherwise, which goes into the
  // message.
  const int opened = ov_open_callbacks(&source, &vf.file, nullptr, 0, callbacks);
  if (opened != 0) throw EEngineError(Format("TOggSoundStream.Create: Could not open Ogg stream (ogg error #%d)", opened));
  vf.open = true;

  TOggPcm pcm;
  const vorbis_info* info = ov_info(&vf.file, -1);
  if (!info) throw EEngineError("TOggSoundBuffer.Create: Ogg stream without stream information");
  pcm.Channels = info->channels;
  // The rate arrives as a long; it is capped at INT_MAX so that it fits the int field.
  pcm.Rate = info->rate > long(INT_MAX) ? INT_MAX : int(info->rate);
  if (pcm.Channels != 1 && pcm.Channels != 2)
    throw EEngineError(Format("TOggSoundBuffer.Create: only mono and stereo Ogg streams supported (%d channels)", pcm.Channels));

  std::vector<char>& block = pcm.Data;
  block.resize(kFirstBlock);
  size_t total = 0;
  for (;;) {
    // Grows by doubling: a long file costs a few copies, not one per 4 KB.
    if (block.size() - total < size_t(kMinFree)) block.resize(block.size() * 2);
    // ov_read takes an int length, so the room offered is capped at INT_MAX.
    const int room = int(std::min(block.size() - total, size_t(INT_MAX)));
    int bitstream = 0;
    // The arguments ask for little-endian (0), 16-bit words (2) and signed samples (1). The result
    // is the number of bytes written, 0 at the end of the stream, OV_HOLE for a gap, and another
    // negative value for an error.
    const long got = ov_read(&vf.file, block.data() + total, room, 0, 2, 1, &bitstream);
    if (got == 0) break;
    if (got == OV_HOLE) continue;
    if (got < 0) throw EEngineError(Format("TOggSoundBuffer.Create: Ogg decoding error #%d", int(got)));
    total += size_t(got);
  }
  // Drops the unused tail that the doubling left.
  block.resize(total);
  return pcm;
}

TOggPcm DecodeOggFile(const std::string& fileName) {
  return NamingFile(fileName, [&] { return DecodeOggVorbis(ReadSoundFile(fileName)); });
}
