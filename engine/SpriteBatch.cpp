/*
 * Draws the subtree as a plain node does, then compares the picture of each quad it added with the
 * sheet's and logs the first that differs, once per batch.
 */
#include "engine/SpriteBatch.h"

#include <span>

#include "engine/Engine.h"

namespace engine {

SpriteBatch::SpriteBatch(const std::string& sheetFile, std::size_t capacity)
    : m_sheet(frameCache().file(sheetFile)), m_capacity(capacity) {}

void SpriteBatch::draw(Canvas& canvas, const Transform& parentToScene) {
    // Quads before this index come from nodes drawn earlier.
    const std::size_t first = canvas.quads.size();
    canvas.quads.reserve(first + std::max(m_capacity, children().size()));
    Node::draw(canvas, parentToScene);

    for (const Quad& quad : std::span(canvas.quads).subspan(first)) {
        if (m_sheet && quad.frame->picture != m_sheet->picture && !m_strayReported) {
            logError("frame %s is not in %s", quad.frame->name.c_str(), m_sheet->name.c_str());
            m_strayReported = true;
        }
    }
}

}  // namespace engine
