/*
 * Rewrites a drawing in place, from the root down, until none of its art: attributes are left.
 * expand() handles one element and then its children; repeat() copies an element and sends each
 * copy back through expand(). Values are passed by value, so what an element defines reaches its
 * descendants but not its siblings. Text is measured with Pango only where art:fit asks for it.
 */
#include "tools/art/Template.h"

#include <pango/pangocairo.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tools/art/Text.h"

namespace art {
namespace {

constexpr std::string_view PREFIX = "art:";
/// The typeface that palette.css gives every text.
constexpr std::string_view TYPEFACE = "Quicksand";
// The size below which shrinkToFit() gives up instead of shrinking further.
constexpr double SMALLEST_FONT_SIZE = 20;

// Owns a GObject and drops its reference at the end. A font description is no GObject, so it has a
// type with its own release function.
template <typename T>
using Object = std::unique_ptr<T, decltype([](T* object) { g_object_unref(object); })>;
using FontDescription = std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)>;

/// The width of a line at font size 1. Throws rather than let another typeface stand in.
double unitWidth(const char* text) {
    // Measured large, so that rounding to whole pixels does not count.
    constexpr double MEASURING_SIZE = 1000;
    const std::string family(TYPEFACE);
    const Object<PangoContext> context(
        pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const FontDescription wanted(pango_font_description_from_string((family + " Bold").c_str()),
                                 pango_font_description_free);
    pango_font_description_set_absolute_size(wanted.get(), MEASURING_SIZE * PANGO_SCALE);

    // Pango quietly picks another font when the wanted one is missing, so the family of the font
    // it loaded is compared with the one asked for.
    const Object<PangoFont> font(pango_context_load_font(context.get(), wanted.get()));
    const FontDescription found(font ? pango_font_describe(font.get()) : nullptr,
                                pango_font_description_free);
    if (!found || pango_font_description_get_family(found.get()) != TYPEFACE) {
        throw std::runtime_error("the typeface " + family + " is not installed");
    }

    const Object<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), wanted.get());
    pango_layout_set_text(layout.get(), text, -1);
    int width = 0;
    pango_layout_get_pixel_size(layout.get(), &width, nullptr);
    return width / MEASURING_SIZE;
}

// Widths grow in proportion to the font size. With a unit width of 5, size 40 and room for 150,
// the text needs 200; size 20 would need only 100, so the size becomes 150 / 5 = 30. A text that
// already fits is left alone, whatever its size.
void shrinkToFit(pugi::xml_node text, double room) {
    pugi::xml_attribute size = text.attribute("font-size");
    if (!size) throw std::runtime_error("art:fit needs a font-size beside it");
    const double width = unitWidth(text.child_value());
    if (width * size.as_double() <= room) return;
    if (width * SMALLEST_FONT_SIZE > room) {
        throw std::runtime_error(std::string("too long to be legible: ") + text.child_value());
    }
    size = room / width;
}

/// Removes an attribute and gives what it said.
std::optional<std::string> take(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return std::nullopt;
    // Copied before the removal, which frees the attribute's own text.
    std::string value = attribute.value();
    element.remove_attribute(attribute);
    return value;
}

/// `art:x` takes the place of `x`, which is only there for an editor to show.
void fillInAttributes(pugi::xml_node element, const Values& values) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (!std::string_view(attribute.name()).starts_with(PREFIX)) continue;
        attribute = fillIn(attribute.value(), values).c_str();
        const std::string plain = attribute.name() + PREFIX.size();
        // The plain attribute must go before the rename: afterwards two would share the name, and
        // removal by name takes the first.
        element.remove_attribute(plain.c_str());
        attribute.set_name(plain.c_str());
    }
}

// Declared early because repeat() and expand() call each other.
void expand(pugi::xml_node element, Values values);

/// `art:repeat="i 12"` stands for twelve elements, with i from 0 to 11.
void repeat(pugi::xml_node element, const std::string& counterAndCount, Values values) {
    const std::vector<std::string> words = split(counterAndCount, ' ');
    if (words.size() != 2) throw std::runtime_error("art:repeat needs a name and a count");
    const double count = evaluate(words[1], values);
    pugi::xml_node parent = element.parent();
    // A count of 2.5 gives three copies, and zero or less gives none.
    for (int i = 0; i < count; ++i) {
        values[words[0]] = std::to_string(i);
        // Inserting before the original keeps the copies in counting order. They carry no
        // art:repeat, since expand() has taken it off, so they do not repeat again.
        expand(parent.insert_copy_before(element, element), values);
    }
    parent.remove_child(element);
}

// The order of the steps is part of the template language. Repeating comes first, so art:let is
// worked out afresh for each copy and can use the counter; art:if comes next and can use what
// art:let defined.
void expand(pugi::xml_node element, Values values) {
    if (const auto loop = take(element, "art:repeat")) {
        repeat(element, *loop, std::move(values));
        return;
    }
    if (const auto definitions = take(element, "art:let")) define(*definitions, values);
    if (const auto test = take(element, "art:if"); test && evaluate(*test, values) == 0) {
        element.parent().remove_child(element);
        return;
    }
    // Taken off before the attributes are filled in, or it would be turned into a plain "fit".
    const auto room = take(element, "art:fit");
    fillInAttributes(element, values);

    // Expanding a child may remove it or add siblings, so walk a list made beforehand.
    for (pugi::xml_node child : std::vector<pugi::xml_node>(element.begin(), element.end())) {
        if (child.type() == pugi::node_element) {
            expand(child, values);
        } else {
            child.set_value(fillIn(child.value(), values).c_str());
        }
    }
    // Waits until the text and font-size have their final values, since both are measured.
    if (room) shrinkToFit(element, evaluate(*room, values));
}

}  // namespace

void expandTemplate(pugi::xml_node root, const Values& values) { expand(root, values); }

}  // namespace art
