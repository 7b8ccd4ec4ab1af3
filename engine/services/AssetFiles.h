#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Image.h"

namespace engine {

struct Value;
using Dictionary = std::map<std::string, Value>;

/// A value of a property list.
struct Value {
    std::string text;  ///< Of a text, number or truth value; empty for a list or a dictionary.
    std::shared_ptr<const Dictionary> dictionary = nullptr;
};

/// The files that come with the program, by name.
class AssetFiles {
public:
    virtual ~AssetFiles() = default;

    /// The root of a property list; empty if the file is missing or unreadable.
    virtual Dictionary readDictionary(const std::string& name) const = 0;

    /// The whole of a picture file, found without decoding it.
    virtual std::optional<PixelRect> pictureBounds(const std::string& name) const = 0;
};

}  // namespace engine
