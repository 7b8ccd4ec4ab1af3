/*
 * Packs finished samples into the bytes of a sound file, held in memory. The wav path writes a
 * fixed header and then each sample as a 16-bit integer. The mp3 path hands both channels to LAME
 * in one call, flushes what the encoder still holds, and then writes the tag over the first frame,
 * so these steps must keep their order. A negative result from LAME becomes an exception.
 */
#include "tools/sound/Encoding.h"

#include <lame/lame.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace sound {
namespace {

/// On LAME's scale, from 0 (best) to 9.
constexpr int MP3_QUALITY = 2;
/// What LAME may need beyond 1.25 bytes a sample.
constexpr std::size_t MP3_SPARE_BYTES = 7200;

void appendText(Bytes& bytes, std::string_view text) {
    for (const char letter : text) bytes.push_back(letter);
}

/// Appends the number as an Integer, lowest byte first.
template <typename Integer>
void append(Bytes& bytes, auto number) {
    // A negative sample wraps to two's complement here, so -2 written as 16 bits gives the bytes
    // FE FF.
    const auto bits = static_cast<std::uint32_t>(number);
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
}

int checked(int lameResult) {
    if (lameResult < 0) throw std::runtime_error("the mp3 encoder failed");
    return lameResult;
}

}  // namespace

Bytes encodeWav(const Samples& samples) {
    // What the RIFF size counts besides the samples: 4 bytes of "WAVE", 24 of format chunk and 8
    // of data chunk heading.
    constexpr std::size_t HEADER_BYTES = 36;
    constexpr std::size_t FORMAT_BYTES = 16;
    constexpr std::size_t SAMPLE_BYTES = sizeof(std::int16_t);
    constexpr int PCM = 1;
    constexpr int CHANNELS = 1;
    const std::size_t dataBytes = samples.size() * SAMPLE_BYTES;

    Bytes wav;
    appendText(wav, "RIFF");
    append<std::uint32_t>(wav, HEADER_BYTES + dataBytes);
    appendText(wav, "WAVEfmt ");
    append<std::uint32_t>(wav, FORMAT_BYTES);
    append<std::uint16_t>(wav, PCM);
    append<std::uint16_t>(wav, CHANNELS);
    append<std::uint32_t>(wav, SAMPLE_RATE);
    append<std::uint32_t>(wav, SAMPLE_RATE * SAMPLE_BYTES);
    append<std::uint16_t>(wav, SAMPLE_BYTES);
    append<std::uint16_t>(wav, SAMPLE_BYTES * 8);
    appendText(wav, "data");
    append<std::uint32_t>(wav, dataBytes);
    for (const float sample : samples) {
        // Full scale 1 becomes 32767. A sample beyond it is not clamped: 1.1 gives 36044, whose
        // low 16 bits read as a negative number.
        append<std::int16_t>(wav, std::lround(sample * std::numeric_limits<std::int16_t>::max()));
    }
    return wav;
}

Bytes encodeMp3(const Stereo& music) {
    const std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), lame_close);
    if (!lame) throw std::bad_alloc();
    lame_set_in_samplerate(lame.get(), SAMPLE_RATE);
    lame_set_out_samplerate(lame.get(), SAMPLE_RATE);
    lame_set_VBR(lame.get(), vbr_default);
    lame_set_VBR_q(lame.get(), MP3_QUALITY);
    checked(lame_init_params(lame.get()));

    // One second of music, 44100 samples, gets 55125 + 7200 = 62325 bytes.
    Bytes mp3(music.size() * 5 / 4 + MP3_SPARE_BYTES);
    const int capacity = static_cast<int>(mp3.size());
    int size = checked(
        lame_encode_buffer_ieee_float(lame.get(), music.left.data(), music.right.data(),
                                      static_cast<int>(music.size()), mp3.data(), capacity));
    size += checked(lame_encode_flush(lame.get(), mp3.data() + size, capacity - size));
    mp3.resize(size);

    // The first frame was left blank for the tag that tells a decoder how much silence the encoder
    // put at both ends. Without it the loop has a gap.
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), mp3.data(), mp3.size());
    // When the buffer is too small for the tag, LAME copies nothing and returns the size it needs.
    if (tagSize == 0 || tagSize > mp3.size()) throw std::runtime_error("the mp3 has no LAME tag");
    return mp3;
}

}  // namespace sound
