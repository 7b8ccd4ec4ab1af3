#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/Formula.h"

namespace art {

/// One picture: a drawing and the values to fill it in with.
struct Picture {
    std::string name;
    std::string source;
    Values values;
};

/// One image file of the game: a picture of its own, or a sheet of many.
struct Product {
    std::string file;
    bool isSheet = false;
    std::vector<Picture> pictures;
};

/// Everything that the folder's pictures.tsv asks for, with each family spelled out.
std::vector<Product> readCatalogue(const std::filesystem::path& folder);

/// Where the frame list of the sheet at `imagePath` goes.
std::filesystem::path frameListOf(std::filesystem::path imagePath);

}  // namespace art
