#include "desktop/FailureWindow.h"

#include <array>

#include "Classes/MorvelApplication.h"
#include "Classes/foundation/BaseScene.h"
#include "desktop/Program.h"
#include "engine/MessageBox.h"
#include "platform/sdl/TtfTextPainter.h"
#include "platform/sdl/Window.h"

namespace desktop {
namespace {

using namespace engine;
using namespace engine::messageBox;

/// The window's, by `Failure`.
constexpr std::array<const char*, 2> TITLES = {"Morvel cannot start", "Morvel has stopped"};
/// The night around the box.
constexpr float MARGIN = 30;
/// How often the window looks for the player's answer. While SDL_WaitEvent waits, SDL answers
/// each event that it takes by waking the window through a second connection to the display, which
/// the display may come to only after the window has gone: an X error, which would end the program
/// with a message of its own.
constexpr int LOOK_EVERY_MS = 10;

/// The message box of the game, drawn by hand: there is no engine to draw it.
class FailureBox {
public:
    FailureBox(const std::string& message, TextPainter& painter) {
        const FrameRef text =
            makeFrame("", painter.paint(message, {DISPLAY_FONT, TEXT_SIZE, WHITE, TEXT_WIDTH}));
        const float textHeight = text ? text->size().height : 0;
        const Size box = layoutAround({}, textHeight).box;
        m_size = {box.width + 2 * MARGIN, box.height + 2 * MARGIN};
        const Vec2 centre = m_size.centre();
        const Layout layout = layoutAround(centre, textHeight);

        put(makePanel(layout.box, CORNER, RIM), centre);
        put(makePanel(layout.inner, CORNER - RIM_WIDTH, GROUND), centre);
        put(makeFrame("", painter.paint(game::MESSAGE_TITLE, {DISPLAY_FONT, TITLE_SIZE, RIM})),
            layout.title);
        put(text, layout.message);
        put(makePanel(BUTTON_SIZE, BUTTON_SIZE.height / 2, RIM), layout.button);
        put(makeFrame("", painter.paint("OK", {DISPLAY_FONT, BUTTON_TEXT_SIZE, GROUND})),
            layout.button);
    }

    Size size() const { return m_size; }
    const Drawing& drawing() const { return m_drawing; }

private:
    void put(const FrameRef& frame, Vec2 centre) {
        if (!frame) return;
        m_drawing.quads.push_back({frame, Transform::translation(centre - frame->size().centre())});
    }

    Size m_size;
    Drawing m_drawing;
};

/// Until a click, a key that was pressed here, or the window's closing.
void waitForDismissal(platform::Window& window, const FailureBox& box) {
    const GlView view{game::VIEW_NAME, box.size(), box.size()};
    window.renderer().present(box.drawing(), view);
    bool keyDown = false;
    for (SDL_Event event{};;) {
        if (SDL_PollEvent(&event) == 0) {
            SDL_Delay(LOOK_EVERY_MS);
            continue;
        }
        switch (event.type) {
            case SDL_QUIT:
            case SDL_MOUSEBUTTONUP: return;
            case SDL_KEYDOWN: keyDown = true; break;
            case SDL_KEYUP:
                if (keyDown) return;
                break;
            case SDL_WINDOWEVENT:
                window.renderer().invalidate();
                window.renderer().present(box.drawing(), view);
                break;
            default: break;
        }
    }
}

}  // namespace

void showFailure(const std::string& message, const Options& options, Failure failure) {
    try {
        const platform::AssetFolders assets(assetFolders(options));
        platform::TtfTextPainter painter(assets);
        const FailureBox box(message, painter);
        platform::Window window(
            {TITLES.at(static_cast<std::size_t>(failure)), box.size(), box.size(), {}, "icon.png"},
            assets);
        waitForDismissal(window, box);
    } catch (const std::exception&) {
        // No display, or no font to write with: the line on stderr is all there is.
    }
}

}  // namespace desktop
