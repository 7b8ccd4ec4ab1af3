/*
 * Draws scenes into a window without a screen and reads the pixels back from its surface. A test
 * builds quads or a composed transition in design coordinates, passes them to `show`, and then
 * asks `colourAt` for single points or `pixels` for the whole surface. Both read what was shown
 * last, so each check depends on the `show` before it. The temporary folder comes before the built
 * assets, which lets a test put a broken picture or font in front of a sound one.
 */
#include <gmock/gmock.h>

#include <random>

#include "engine/FrameCache.h"
#include "engine/Transition.h"
#include "platform/sdl/Pixels.h"
#include "platform/sdl/TtfTextPainter.h"
#include "platform/sdl/Window.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/TempFolder.h"

namespace tests {
namespace {

using namespace engine;

// The window of 600 by 852 shows this at 852 / 1136 = 0.75, so the area is 480 pixels wide and
// leaves bars of 120 pixels in all. Design coordinates have y pointing up.
constexpr Size DESIGN{640, 1136};
constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t BLUE = 0x0000FF;
constexpr std::uint32_t GROUND = 0x120F2E;

/// The software renderer, in a window that is wider than the design area and shows it at 0.75.
class Rendering : public testing::Test {
protected:
    static platform::Window::Settings unseenWindow() {
        // The hints must be set before the window is made, which holds because this function
        // supplies the window's first argument. The override priority puts them above environment
        // variables of the same names.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        return {"test", DESIGN, Size{600, 852}, {}, ""};
    }

    bool show(Drawing drawing) { return window.renderer().present(std::move(drawing), view); }

    const SDL_Surface& surface() {
        return *SDL_GetWindowSurface(SDL_RenderGetWindow(window.renderer().sdl()));
    }
    std::vector<std::uint32_t> pixels() {
        // The row after the last marks the end, so the copy is one span over the whole surface,
        // bars included.
        std::vector all(platform::rowOf(surface(), 0), platform::rowOf(surface(), surface().h));
        // The top byte holds no colour, and is cleared so that pixels compare equal to constants
        // such as `RED`.
        for (std::uint32_t& pixel : all) pixel &= 0xFFFFFFU;
        return all;
    }
    std::uint32_t colourAt(Vec2 point) {
        const Vec2 pixel = view.toPixels()(point);
        return platform::rowOf(surface(), static_cast<int>(pixel.y))[static_cast<int>(pixel.x)] &
               0xFFFFFFU;
    }

    static DrawList filled(Color color) { return {{makePanel(DESIGN, 0, color), {}}}; }

    TempFolder folder;
    platform::AssetFolders assets{{folder.path(), MORVEL_ASSET_DIR}};
    platform::Window window{unseenWindow(), assets};
    GlView view{"", window.size(), DESIGN};
    FrameCache frames{assets};
};

TEST_F(Rendering, AQuadIsScaledTurnedBlendedAndKeptOutOfTheBars) {
    // Red on the left, blue on the right; a quarter turn clockwise puts red on top.
    const FrameRef pair = makeFrame("", {2, 1, {0xFFFF0000, 0xFF0000FF}});
    const Transform large = Transform::scaling(100, 100);
    const Drawing drawing{
        {},
        {{pair, Transform::translation({100, 600}) * Transform::rotation(90) * large},
         {pair, Transform::translation({-40, 0}) * large},
         {pair, Transform::translation({0, 800}) * large, 128},
         // Two that barely reach into the design area, one at each side.
         {pair, Transform::translation({-198, 200}) * large},
         {pair, Transform::translation({639, 200}) * large}}};
    // The turned quad covers x 100 to 200 and y 400 to 600, its red half above y 500. The quad at
    // -40 would cover (-2, 50) too, but that point lies in the bar and stays ground. Of the quad
    // at -198, only blue from x 0 to 2 is seen; of the one at 639, only the first unit of red.
    EXPECT_TRUE(show(drawing));
    EXPECT_EQ(colourAt({150, 590}), RED);
    EXPECT_EQ(colourAt({150, 410}), BLUE);
    EXPECT_EQ(colourAt({150, 610}), GROUND);
    EXPECT_EQ(colourAt({2, 50}), RED);
    EXPECT_EQ(colourAt({-2, 50}), GROUND);
    // At alpha 128 about half of each colour shows: red 255 over the ground's 18 gives about
    // 136.5.
    EXPECT_NEAR(colourAt({10, 850}) >> 16U, (0xFF + 0x12) / 2.0, 2);
    EXPECT_EQ(colourAt({1, 250}), BLUE);
    EXPECT_EQ(colourAt({639.5F, 250}), RED);

    // The same drawing a second time changes nothing, and `show` answers false.
    EXPECT_FALSE(show(drawing));
}

TEST_F(Rendering, ScalingLeavesNoDarkFringeAtATransparentEdge) {
    // The right column is transparent black. If scaling mixed its black into the red without
    // regard to alpha, the seam would come out darker than the red panel behind it.
    const FrameRef half = makeFrame("", {2, 2, {0xFFFF0000, 0, 0xFFFF0000, 0}});
    for (const float angle : {0.F, 90.F}) {
        DrawList quads = filled({255, 0, 0});
        quads.push_back({half, Transform::translation({300, 500}) * Transform::rotation(angle) *
                                   Transform::scaling(100, 100)});
        show({{}, quads});
        // The seam is at x 400 when upright, and at y 400 after the quarter turn, so the probe
        // moves with it.
        EXPECT_GT(colourAt({400, angle == 0 ? 600.F : 400.F}), 0xFA0000) << angle;
    }
}

TEST_F(Rendering, DrawingOnlyWhatChangedGivesTheSamePixelsAsDrawingAll) {
    frames.addSheet("PlayNode.plist");
    const std::array pictures{frames.frame("star.png"), frames.frame("dire_1.png"),
                              frames.frame("countdown_1.png"), frames.frame("scbar.png")};
    // A fixed seed makes a failing change come up again at the same place in every run.
    std::mt19937 random(1);
    const auto below = [&random](int limit) { return static_cast<int>(random() % limit); };

    // A few quads near a corner, changed one at a time; and many small ones all over the screen
    // and beyond its edges, changed many at a time in more places than damage is kept apart for.
    struct Case {
        int quads;
        int changesAtOnce;
        Rect area;
        int kinds;  ///< Of the pictures, the first so many.
    };
    // The second area runs from -100 to 740 across and from -100 to 1236 up, which is 100 beyond
    // the design area on each side.
    const std::array cases{Case{20, 1, {{-60, -60}, {400, 400}}, 4},
                           Case{300, 40, {{-100, -100}, {840, 1336}}, 2}};
    for (const Case& test : cases) {
        const auto anyQuad = [&] {
            const Vec2 place =
                test.area.origin + pointAt(below(static_cast<int>(test.area.size.width)),
                                           below(static_cast<int>(test.area.size.height)));
            return Quad{pictures.at(below(test.kinds)),
                        Transform::translation(place) *
                            Transform::rotation(static_cast<float>(45 * below(3))),
                        static_cast<std::uint8_t>(below(2) == 0 ? 128 : 255)};
        };
        Drawing drawing{{}, {{frames.file("14.jpg"), {}}}};
        DrawList& quads = drawing.quads;
        std::generate_n(std::back_inserter(quads), test.quads, anyQuad);
        for (int change = 0; change < 60; ++change) {
            show(drawing);
            for (int at = 0; at < test.changesAtOnce; ++at) {
                // Index 0 is the background and is never picked. Insertions and removals take
                // turns in the cycle of four, so the list stays near its first size and `below` is
                // not given a limit of zero.
                const int index = below(static_cast<int>(quads.size()) - 1) + 1;
                switch ((change + at) % 4) {
                    case 0: quads.insert(quads.begin() + index, anyQuad()); break;
                    case 1: quads.erase(quads.begin() + index); break;
                    case 2: std::swap(quads[index], quads.back()); break;
                    default: quads[index] = anyQuad(); break;
                }
            }
            // This second showing may redraw only what differs from the first. After `invalidate`
            // the same drawing is drawn in full, and the two surfaces must match pixel for pixel.
            show(drawing);
            const auto patched = pixels();
            window.renderer().invalidate();
            show(drawing);
            ASSERT_TRUE(patched == pixels()) << test.quads << " quads, change " << change;
        }
    }
}

TEST_F(Rendering, EachTransitionGoesItsOwnWayFromTheOldSceneToTheNew) {
    using Kind = Transition::Kind;
    // In order: top left, top right, bottom left, bottom right, each 32 units in from the edges.
    constexpr std::array<Vec2, 4> PROBES{{{32, 1104}, {608, 1104}, {32, 32}, {608, 32}}};
    const DrawList old = filled({255, 0, 0});
    const DrawList next = filled({0, 0, 255});
    const auto corners = [&](Kind kind, float progress) {
        show({Transition{kind, 1}.compose(old, next, DESIGN, progress), {}});
        return std::array{colourAt(PROBES[0]), colourAt(PROBES[1]), colourAt(PROBES[2]),
                          colourAt(PROBES[3])};
    };
    for (const Kind kind : {Kind::TileFade, Kind::TileFadeDown, Kind::ShrinkGrow, Kind::Slide}) {
        EXPECT_THAT(corners(kind, 0), testing::Each(RED));
        EXPECT_THAT(corners(kind, 1), testing::Each(BLUE));
    }
    // At 0.35 one tile fade has reached only the top right corner, and the other the whole top
    // edge. The slide has moved 0.35 * 640 = 224 units, so the new scene begins at x 416 and
    // covers both right probes.
    EXPECT_EQ(corners(Kind::TileFade, 0.35F), (std::array{RED, BLUE, RED, RED}));
    EXPECT_EQ(corners(Kind::TileFadeDown, 0.35F), (std::array{BLUE, BLUE, RED, RED}));
    EXPECT_EQ(corners(Kind::Slide, 0.35F), (std::array{RED, BLUE, RED, BLUE}));
    EXPECT_THAT(corners(Kind::ShrinkGrow, 0.35F), testing::Each(GROUND));
    // These look at the shrink and grow still on the surface: the old scene stands small at the
    // left, the new one at the right, and neither reaches a corner.
    EXPECT_EQ(colourAt({150, 568}), RED);
    EXPECT_EQ(colourAt({500, 568}), BLUE);

    show({});
    EXPECT_THAT(pixels(), testing::Each(GROUND));
}

TEST_F(Rendering, AnIncomingSceneAppearsOnceItsPicturesAreDecoded) {
    const DrawList title{{frames.file("0.jpg"), {}}};
    // Halfway through the slide the new scene covers x 320 to 640, so the probe at x 600 lies
    // inside it.
    const Drawing halfway{Transition{Transition::Kind::Slide, 1}.compose({}, title, DESIGN, 0.5F),
                          {}};
    show(halfway);
    // The first showing may still find the picture undecoded. The loop shows the scene again after
    // each pause and gives up after 10,000 of them, at least ten seconds, so a picture that never
    // comes fails the test and does not hang it.
    for (int waits = 0; waits < 10'000 && colourAt({600, 400}) == GROUND; ++waits) {
        SDL_Delay(1);
        show(halfway);
    }
    EXPECT_NE(colourAt({600, 400}), GROUND);
}

TEST_F(Rendering, APictureIsDecodedWhenFirstShownAndABrokenOneIsReportedOnce) {
    const RecordedErrors errors;
    // Four bytes at offset 200 are overwritten, well past the header, so the damage is met only
    // when the picture data is decoded.
    folder.write("bad.png",
                 contentsOf(assets.find("gameover.png").value()).replace(200, 4, "oops"));
    const FrameRef frame = frames.file("bad.png");
    EXPECT_THAT(errors.lines, testing::IsEmpty());
    show({{}, {{frame, {}}}});
    // The turn makes this a different drawing, so the frame is truly asked for again, and still
    // only one error is recorded.
    show({{}, {{frame, Transform::rotation(10)}}});
    EXPECT_THAT(errors.lines, ElementsAre(testing::HasSubstr("bad.png")));
}

TEST_F(Rendering, TextAfterTwoLineBreaksStandsOnTheThirdLine) {
    platform::TtfTextPainter painter(assets);
    const Image line = painter.paint("12", {.size = 50});
    const Image third = painter.paint("\n\n12", {.size = 50});
    EXPECT_EQ(third.width, line.width);
    EXPECT_NEAR(third.height, 3 * line.height, 6);
    const auto ink =
        std::ranges::find_if(third.pixels, [](std::uint32_t pixel) { return pixel >> 24U != 0; });
    // Pixels lie row by row, so the index of the first inked one divided by the width is its row.
    // It must be below two whole lines.
    EXPECT_GT((ink - third.pixels.begin()) / third.width, 2 * line.height);
    EXPECT_NE(ink, third.pixels.end());
}

TEST_F(Rendering, ACopyOfAFontThatCannotBeReadIsPassedOverForTheNextFolders) {
    // This one sees only the built assets and gives the expected pixels, while `assets` meets the
    // unreadable copy in the temporary folder first.
    const platform::AssetFolders built{{MORVEL_ASSET_DIR}};
    const auto painted = [](const platform::AssetFolders& from, const TextStyle& style) {
        const Image image = platform::TtfTextPainter(from).paint("Morvel 1234", style);
        return std::pair{image.width, image.pixels};
    };
    for (const auto& [file, font] :
         {std::pair{platform::TtfTextPainter::SYSTEM_FONT_FILE, SYSTEM_FONT},
          std::pair{platform::TtfTextPainter::DISPLAY_FONT_FILE, DISPLAY_FONT}}) {
        const TextStyle style{font, 30};
        const std::string whole = contentsOf(built.find(file).value());
        // Cut in its outlines, the system font still opens, and draws every letter empty.
        for (const std::string& unreadable : {std::string(), whole.substr(0, whole.size() / 2)}) {
            const RecordedErrors errors;
            folder.write(file, unreadable);
            EXPECT_TRUE(painted(assets, style) == painted(built, style))
                << file << ", " << unreadable.size() << " bytes";
            // Exactly one report is expected, and it must name the copy that was passed over, not
            // the font used in its place.
            EXPECT_THAT(errors.lines,
                        ElementsAre(testing::HasSubstr((folder.path() / file).string())));
        }
        std::filesystem::remove(folder.path() / file);
    }
}

}  // namespace
}  // namespace tests
