/*
 * Makes picture files in memory for the test servers to hand out, by filling an RGBA buffer with
 * one colour and letting stb_image_write encode it.
 */
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace online {

enum class Format { Png, Jpeg };

/// The file of a square picture that is all one colour, given as 0xAARRGGBB.
inline std::string squarePicture(Format format, int side, std::uint32_t colour) {
    constexpr int CHANNELS = 4;
    constexpr int JPEG_QUALITY = 100;
    std::vector<std::uint8_t> rgba;
    for (int pixel = 0; pixel < side * side; ++pixel) {
        // Turns 0xAARRGGBB into the byte order R, G, B, A: 0xFFFF0000 becomes FF 00 00 FF.
        for (const int shift : {16, 8, 0, 24}) rgba.push_back(colour >> shift & 0xFF);
    }
    std::string file;
    // The encoder may deliver the file in several pieces, so each is appended.
    const auto append = [](void* target, void* bytes, int size) {
        static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
    };
    if (format == Format::Png) {
        stbi_write_png_to_func(append, &file, side, side, CHANNELS, rgba.data(), 0);
    } else {
        stbi_write_jpg_to_func(append, &file, side, side, CHANNELS, rgba.data(), JPEG_QUALITY);
    }
    return file;
}

}  // namespace online
