/*
 * Builds sound files in memory. WAV output is a fixed header written little-endian field by field,
 * followed by the samples. Ogg Vorbis output feeds the samples through libvorbis in 1024-frame
 * chunks and appends every page to one string.
 */
#include "tools/assetgen/AudioEncode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Low byte first, as RIFF fields require; PutU32 writes the low half and then the high half.
void PutU16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

}  // namespace

std::string EncodeWav16(const std::vector<int16_t>& samples, int channels, int rate) {
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  std::string s = "RIFF";
  // Counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the data
  // header, then the samples. For example, 1000 stereo frames give 4000 data bytes and 4036 here.
  PutU32(s, 36 + dataSize);
  s += "WAVEfmt ";
  PutU32(s, 16);
  PutU16(s, 1);
  PutU16(s, uint32_t(channels));
  PutU32(s, uint32_t(rate));
  // The byte rate; 44100 Hz stereo gives 176400. The next field, the block align, is 4 in that
  // case.
  PutU32(s, uint32_t(rate * channels * 2));
  PutU16(s, uint32_t(channels * 2));
  PutU16(s, 16);
  s += "data";
  PutU32(s, dataSize);
  for (int16_t v : samples) PutU16(s, uint16_t(v));
  return s;
}

std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Only the info struct is set up at this point, so it alone is cleared before throwing.
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("Vorbis encoder refused the stream parameters");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  std::string out;
  ogg_page page;
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // The audio starts on a page of its own.
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Analyses every block the encoder has ready and queues its packets; pageout emits only full
  // pages, so partial data waits for the final flush.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
      }
    }
  };
  constexpr size_t kChunk = 1024;
  // Any trailing samples that do not fill a whole frame are dropped.
  const size_t frames = samples.size() / size_t(channels);
  for (size_t first = 0; first < frames; first += kChunk) {
    const size_t count = std::min(kChunk, frames - first);
    float** buffer = vorbis_analysis_buffer(&dsp, int(count));
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(first + i) * size_t(channels) + size_t(c)];
    vorbis_analysis_wrote(&dsp, int(count));
    drain();
  }
  // A zero-length write marks the end of the stream, so the drain that follows emits the last
  // blocks.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
