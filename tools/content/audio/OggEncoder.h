#pragma once

#include <cstdint>
#include <vector>

// Encodes mono samples as Ogg Vorbis with libvorbisenc. The stream's serial number is
// given, so the same samples always give the same bytes.
class OggEncoder {
public:
    // Throws std::runtime_error when the encoder refuses the settings.
    static std::vector<unsigned char> encode(const std::vector<float>& samples, int rate, float quality,
                                             uint32_t serial);
};
