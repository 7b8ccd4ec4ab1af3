#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "tools/art/Catalogue.h"

namespace art {

/// The folder of drawings, with the palette and the symbols that they share.
///
/// The renderer passes over a misspelt symbol, gradient or class in silence and leaves a hole or
/// a black patch, so every such name is checked here first.
class Library {
public:
    /// Reads the shared files. Throws if one of them is broken.
    explicit Library(std::filesystem::path folder);

    /// The picture as plain SVG. Throws if its source is broken.
    [[nodiscard]] std::string svgOf(const Picture& picture) const;

    /// The text of the shared files: when it changes, any picture may have.
    [[nodiscard]] const std::string& sharedText() const { return m_sharedText; }

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }

private:
    using Names = std::set<std::string>;

    [[nodiscard]] pugi::xml_document load(const std::string& file) const;
    void checkNames(const pugi::xml_document& drawing, const Names& ownTargets) const;
    void checkTarget(const std::string& target, const Names& ownTargets) const;
    void checkUrls(const std::string& text, const Names& ownTargets) const;

    std::filesystem::path m_folder;
    std::string m_sharedText;
    Names m_classes;
    /// What a drawing may refer to, as "symbols.svg#star".
    Names m_targets;
};

}  // namespace art
