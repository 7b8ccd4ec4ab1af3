#pragma once

#include <pugixml.hpp>

#include "tools/art/Formula.h"

namespace art {

/// Turns a drawing into plain SVG by carrying out its `art:` attributes and filling in its
/// braces, as assets/art/README.md describes. Throws on a bad formula or a text that cannot fit.
void expandTemplate(pugi::xml_node root, const Values& values);

}  // namespace art
