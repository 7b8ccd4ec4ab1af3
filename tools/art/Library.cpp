/*
 * Loads drawings, has their templates expanded, and checks the names they use against what exists.
 * The constructor gathers the classes and the shared targets; svgOf() then only reads them, adding
 * the ids of the picture in hand. Both ways lead through checkNames(), which hands references on
 * to checkUrls() and checkTarget().
 */
#include "tools/art/Library.h"

#include <array>
#include <sstream>
#include <stdexcept>

#include "tools/art/Template.h"
#include "tools/art/Text.h"

namespace art {
namespace {

constexpr const char* STYLE_SHEET = "palette.css";
// The order counts: a drawing is checked against its own targets and those before it, so symbols
// may use the palette but not the reverse.
constexpr std::array SHARED_DRAWINGS = {"palette.svg", "symbols.svg"};

// An empty `file` gives "#id", the form in which a picture refers to itself.
std::set<std::string> targetsIn(const pugi::xml_document& drawing, const std::string& file) {
    std::set<std::string> targets;
    for (const pugi::xpath_node& id : drawing.select_nodes("//@id")) {
        targets.insert(file + '#' + id.attribute().value());
    }
    return targets;
}

}  // namespace

Library::Library(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_sharedText(readFile(m_folder / STYLE_SHEET)) {
    // Classes must be known before the drawings below are checked. Only a line that starts with a
    // dot counts: ".wood {" gives "wood".
    for (const std::string& line : split(m_sharedText, '\n')) {
        if (line.starts_with('.')) m_classes.insert(line.substr(1, line.find(' ') - 1));
    }
    for (const char* file : SHARED_DRAWINGS) {
        try {
            const pugi::xml_document drawing = load(file);
            m_targets.merge(targetsIn(drawing, file));
            // Even its own ids need the file's name: "#id" would be sought in the using picture.
            checkNames(drawing, {});
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string(file) + ": " + error.what());
        }
        m_sharedText += readFile(m_folder / file);
    }
    // Checked last, when the targets of both drawings are known, and read afresh because
    // m_sharedText now holds the drawings too.
    checkUrls(readFile(m_folder / STYLE_SHEET), {});
}

std::string Library::svgOf(const Picture& picture) const {
    const pugi::xml_document drawing = load(picture.source);
    // Expanding comes before checking, since it can add, rename or remove ids and references.
    expandTemplate(drawing.document_element(), picture.values);
    checkNames(drawing, targetsIn(drawing, ""));
    std::ostringstream svg;
    drawing.save(svg, "", pugi::format_raw);
    return svg.str();
}

pugi::xml_document Library::load(const std::string& file) const {
    pugi::xml_document drawing;
    const pugi::xml_parse_result result = drawing.load_file((m_folder / file).c_str());
    if (!result) {
        throw std::runtime_error(std::string(result.description()) + " at byte " +
                                 std::to_string(result.offset));
    }
    return drawing;
}

void Library::checkNames(const pugi::xml_document& drawing, const Names& ownTargets) const {
    for (const pugi::xpath_node& found : drawing.select_nodes("//@*")) {
        const std::string_view attribute = found.attribute().name();
        const std::string value = found.attribute().value();
        // Expansion fills in only the art: attributes, so a brace in a plain one would reach the
        // renderer as it stands.
        if (value.find('{') != std::string::npos) {
            throw std::runtime_error("braces need an art: attribute: " + value);
        }
        checkUrls(value, ownTargets);
        if (attribute == "href" || attribute == "xlink:href") checkTarget(value, ownTargets);
        if (attribute != "class") continue;
        for (const std::string& name : split(value, ' ')) {
            if (!m_classes.contains(name)) throw std::runtime_error("unknown class " + name);
        }
    }
}

void Library::checkTarget(const std::string& target, const Names& ownTargets) const {
    if (!m_targets.contains(target) && !ownTargets.contains(target)) {
        throw std::runtime_error("nothing is called " + target);
    }
}

void Library::checkUrls(const std::string& text, const Names& ownTargets) const {
    constexpr std::string_view OPENING = "url(";
    // For "url(#glow)" the search resumes at 4 and the bracket is at 9, so the five characters
    // "#glow" are looked up. Quotes would count as part of the name.
    for (auto at = text.find(OPENING); at != std::string::npos; at = text.find(OPENING, at)) {
        at += OPENING.size();
        checkTarget(text.substr(at, text.find(')', at) - at), ownTargets);
    }
}

}  // namespace art
