#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace art {

/// An image in memory, with straight (not premultiplied) alpha.
class Bitmap {
public:
    struct Pixel {
        std::uint8_t red, green, blue, alpha;
    };

    /// A transparent image.
    Bitmap(int width, int height);

    /// Draws an SVG text at its own size, as if read from `location`. Throws if nothing shows.
    static Bitmap render(const std::string& svg, const std::filesystem::path& location);

    /// Writes a JPEG or a PNG, as the extension says.
    void save(const std::filesystem::path& path) const;

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    Pixel& at(int x, int y) { return m_pixels[y * m_width + x]; }
    [[nodiscard]] const Pixel& at(int x, int y) const { return m_pixels[y * m_width + x]; }

private:
    /// Gives transparent pixels the colour of a visible neighbour. Left black, they would show as
    /// a dark fringe when the picture is scaled.
    void spreadColours();
    void savePng(const std::filesystem::path& path) const;
    void saveJpeg(const std::filesystem::path& path) const;

    int m_width;
    int m_height;
    std::vector<Pixel> m_pixels;
};

}  // namespace art
