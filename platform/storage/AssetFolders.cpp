/*
 * Finds assets by name in an ordered list of folders, and reads property lists into nested
 * dictionaries and the size of a picture from its headers, without decoding it. Files that are
 * absent or cannot be parsed give an empty dictionary or no bounds, not an exception.
 */
#include "platform/storage/AssetFolders.h"

#include <cstdint>
#include <fstream>
#include <pugixml.hpp>
#include <string_view>

namespace platform {
namespace {

using engine::Dictionary;

/// Deeper dictionaries read as empty, so that no file can exhaust the stack.
constexpr int MAX_NESTING = 32;
// Also keeps the casts to int in pictureBounds within range.
constexpr std::uint32_t MAX_PICTURE_SIDE = 16384;

Dictionary toDictionary(pugi::xml_node element, int depth) {
    Dictionary dictionary;
    if (depth > MAX_NESTING) return dictionary;
    for (const pugi::xml_node key : element.children("key")) {
        // A key's value is the element after it; with none, the node is null, its name is empty,
        // and the key gets an empty value.
        const pugi::xml_node node = key.next_sibling();
        const std::string_view type = node.name();
        engine::Value value;
        if (type == "string" || type == "integer" || type == "real") {
            value.text = node.text().get();
        } else if (type == "true" || type == "false") {
            // The element's name is itself the value, as it holds no text.
            value.text = type;
        } else if (type == "dict") {
            value.dictionary = std::make_shared<Dictionary>(toDictionary(node, depth + 1));
        }
        dictionary[key.text().get()] = std::move(value);
    }
    return dictionary;
}

// Past the end each byte reads as 0xFF and the stream turns false, so callers have to test the
// stream, not the number.
std::uint32_t readBigEndian(std::istream& file, int bytes) {
    std::uint32_t number = 0;
    while (bytes-- > 0) number = number << 8U | static_cast<std::uint8_t>(file.get());
    return number;
}

struct Sides {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A PNG is a chain of chunks, of which the first begins with the size. The chain has to reach its
/// end: the decoder does not notice the end of a file, and would read on for ever.
Sides pngSides(std::istream& file) {
    constexpr int SIZE_OFFSET = 16;
    // The signature takes 8 bytes and the first chunk 25: length 4, type 4, data 13, checksum 4.
    constexpr int SECOND_CHUNK = 33;
    constexpr int CHECKSUM_BYTES = 4;
    constexpr std::uint32_t LAST_CHUNK_TYPE = 0x49454E44;  // "IEND"

    file.seekg(SIZE_OFFSET);
    // Braces evaluate from left to right, so the width is read first, as it is stored.
    const Sides sides{readBigEndian(file, 4), readBigEndian(file, 4)};
    for (file.seekg(SECOND_CHUNK); file;) {
        const std::streamoff length = readBigEndian(file, 4);
        if (readBigEndian(file, 4) == LAST_CHUNK_TYPE) return sides;
        // Seeking past the end may succeed, but the next read then fails and ends the loop without
        // a size.
        file.seekg(length + CHECKSUM_BYTES, std::ios::cur);
    }
    return {};
}

/// A JPEG is a chain of segments, each with a marker and a length; the frame header has the size.
Sides jpegSides(std::istream& file) {
    constexpr std::uint32_t FIRST_FRAME_MARKER = 0xFFC0;
    constexpr std::uint32_t LAST_FRAME_MARKER = 0xFFC2;
    // Starts at the first segment, since pictureBounds has already read the two bytes before it.
    while (file) {
        const std::uint32_t marker = readBigEndian(file, 2);
        const std::uint32_t length = readBigEndian(file, 2);
        if (marker >= FIRST_FRAME_MARKER && marker <= LAST_FRAME_MARKER) {
            file.ignore(1);
            const std::uint32_t height = readBigEndian(file, 2);
            // The height is stored before the width, hence the local variable.
            return {readBigEndian(file, 2), height};
        }
        // The length counts its own two bytes: 16 leaves 14 to skip, while 1 would wrap round to a
        // huge number.
        if (length < 2) break;
        file.ignore(length - 2);
    }
    return {};
}

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return is_regular_file(path, ignored);
}

}  // namespace

std::optional<std::filesystem::path> AssetFolders::find(const std::string& name) const {
    for (const std::filesystem::path& folder : m_folders) {
        if (isFile(folder / name)) return folder / name;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> AssetFolders::findAll(const std::string& name) const {
    std::vector<std::filesystem::path> copies;
    for (const std::filesystem::path& folder : m_folders) {
        if (isFile(folder / name)) copies.push_back(folder / name);
    }
    return copies;
}

Dictionary AssetFolders::readDictionary(const std::string& name) const {
    const auto path = find(name);
    pugi::xml_document document;
    if (!path || !document.load_file(path->c_str())) return {};
    return toDictionary(document.child("plist").child("dict"), 0);
}

std::optional<engine::PixelRect> AssetFolders::pictureBounds(const std::string& name) const {
    constexpr std::uint32_t PNG_START = 0x8950;
    constexpr std::uint32_t JPEG_START = 0xFFD8;

    // Without a file the path is empty and the stream fails, so the start reads as 0xFFFF and
    // matches neither format.
    std::ifstream file(find(name).value_or(""), std::ios::binary);
    const std::uint32_t start = readBigEndian(file, 2);
    Sides sides;
    if (start == PNG_START) sides = pngSides(file);
    if (start == JPEG_START) sides = jpegSides(file);

    const auto sensible = [](std::uint32_t side) { return side > 0 && side <= MAX_PICTURE_SIDE; };
    if (!file || !sensible(sides.width) || !sensible(sides.height)) return std::nullopt;
    return engine::PixelRect{0, 0, static_cast<int>(sides.width), static_cast<int>(sides.height)};
}

}  // namespace platform
