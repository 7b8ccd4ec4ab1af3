/*
 * Packs frames into one image by trying many widths and keeping the layout with the smallest area.
 * packWithin() tries one width and tightestLayout() compares the results. saveSheet() then pastes
 * each frame into its place and lists where it lies. A place includes the margin on all sides, so
 * paste() fills that margin and describe() takes it off again.
 */
#include "tools/art/Sheet.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "tools/art/Catalogue.h"

namespace art {
namespace {

/// Each frame's edge is repeated this far outwards, so that scaling never samples a neighbour.
constexpr int MARGIN = 2;
/// The largest texture that every graphics card takes.
constexpr int LONGEST_SIDE = 2048;
// Widths of 4, 8, 12 and so on up to LONGEST_SIDE are tried; a smaller step means more packing
// runs.
constexpr int WIDTH_STEP = 4;

// The places are in the order of the frames, and the size is what they really cover, which may be
// less than the width tried.
struct Layout {
    std::vector<stbrp_rect> places;
    int width = 0;
    int height = 0;

    [[nodiscard]] int area() const { return width * height; }
};

std::optional<Layout> packWithin(int width, const std::vector<Frame>& frames) {
    Layout layout;
    for (const Frame& frame : frames) {
        stbrp_rect& place = layout.places.emplace_back();
        place.w = frame.bitmap.width() + 2 * MARGIN;
        place.h = frame.bitmap.height() + 2 * MARGIN;
    }
    stbrp_context packer{};
    // With as many nodes as the target is wide, the packer need not round widths up to save
    // memory.
    std::vector<stbrp_node> nodes(width);
    stbrp_init_target(&packer, width, LONGEST_SIDE, nodes.data(), width);
    // Zero means that some frame found no room. The packer puts the rectangles back in their
    // original order, so places[i] still belongs to frames[i].
    if (stbrp_pack_rects(&packer, layout.places.data(), static_cast<int>(frames.size())) == 0) {
        return std::nullopt;
    }
    for (const stbrp_rect& place : layout.places) {
        layout.width = std::max(layout.width, place.x + place.w);
        layout.height = std::max(layout.height, place.y + place.h);
    }
    return layout;
}

Layout tightestLayout(const std::vector<Frame>& frames) {
    std::optional<Layout> best;
    for (int width = WIDTH_STEP; width <= LONGEST_SIDE; width += WIDTH_STEP) {
        std::optional<Layout> layout = packWithin(width, frames);
        // On equal areas the earlier, narrower layout stays.
        if (layout && (!best || layout->area() < best->area())) best = std::move(layout);
    }
    if (!best) throw std::runtime_error("the frames do not fit on one sheet");
    return *best;
}

void paste(const Bitmap& frame, const stbrp_rect& place, Bitmap& sheet) {
    for (int y = 0; y < place.h; ++y) {
        for (int x = 0; x < place.w; ++x) {
            // Clamping repeats the edge pixels: for a frame 10 wide, x runs from 0 to 13, x -
            // MARGIN from -2 to 11, and the column read from 0 to 9.
            sheet.at(place.x + x, place.y + y) =
                frame.at(std::clamp(x - MARGIN, 0, frame.width() - 1),
                         std::clamp(y - MARGIN, 0, frame.height() - 1));
        }
    }
}

// A frame of 10 by 10 placed at 0,0 takes up 14 by 14 and is listed as "2,2,10,10".
std::string describe(const stbrp_rect& place) {
    std::ostringstream text;
    text << place.x + MARGIN << ',' << place.y + MARGIN << ',' << place.w - 2 * MARGIN << ','
         << place.h - 2 * MARGIN;
    return text.str();
}

}  // namespace

void saveSheet(const std::vector<Frame>& frames, const std::filesystem::path& imagePath) {
    const Layout layout = tightestLayout(frames);
    Bitmap sheet(layout.width, layout.height);
    pugi::xml_document list;
    pugi::xml_node root = list.append_child("plist");
    root.append_attribute("version") = "1.0";
    pugi::xml_node dictionary = root.append_child("dict");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        paste(frames[i].bitmap, layout.places[i], sheet);
        dictionary.append_child("key").text() = frames[i].name.c_str();
        dictionary.append_child("string").text() = describe(layout.places[i]).c_str();
    }
    sheet.save(imagePath);
    const std::filesystem::path listPath = frameListOf(imagePath);
    if (!list.save_file(listPath.c_str())) {
        throw std::runtime_error("cannot write " + listPath.string());
    }
}

}  // namespace art
