#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/Bitmap.h"

namespace art {

struct Frame {
    std::string name;
    Bitmap bitmap;
};

/// Packs the frames, untrimmed, into as small an image as it can find and writes it with its frame
/// list: a property list that maps each name to "x,y,w,h".
void saveSheet(const std::vector<Frame>& frames, const std::filesystem::path& imagePath);

}  // namespace art
