/*
 * Sends pages and requests through one end of a socket pair and checks what PageChannel makes of
 * them at the other. Pages go out through sendPage, requests as raw numbers and bytes, so that
 * numbers outside the enum can be sent too. A refusal at the receiving end is a
 * std::runtime_error, which both helpers turn into an empty optional.
 */
#include "platform/net/PageChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace online {
namespace {

using engine::Page;
using platform::PageChannel;

constexpr int SIDE = 2;

Page pageOf(int width, int height, std::vector<Page::Link> links = {}) {
    const auto pixelCount = static_cast<std::size_t>(width) * height;
    return {{width, height, std::vector<std::uint32_t>(pixelCount, 0x123456)}, std::move(links)};
}

/// What the game makes of a page that was sent in answer to an order of SIDE x SIDE.
std::optional<Page> received(const Page& sent) {
    std::array<int, 2> ends{};
    socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data());
    // This stands outside the try, so that only the receiving end can refuse a page. One thread
    // sends everything before it reads, so the page has to fit into the socket's buffer.
    PageChannel(ends[0]).sendPage(sent);
    // With this end closed, a reader that wants more bytes meets the end of the stream instead of
    // waiting forever.
    close(ends[0]);
    std::optional<Page> page;
    try {
        PageChannel game(ends[1]);
        if (game.receiveRequest().first == platform::PageRequest::Page) {
            platform::PageOrder order;
            order.width = order.height = SIDE;
            page = game.receivePage(order);
        }
    } catch (const std::runtime_error&) {
    }
    close(ends[1]);
    return page;
}

TEST(PageChannel, PassesASoundPageAndMakesItOpaque) {
    // A page may be higher than the order. The link just fits: 1 + 1 = 2 across and 2 + 1 = 3
    // down.
    const Page page = received(pageOf(SIDE, 3, {{{1, 2, 1, 1}, "http://next/"}})).value();

    EXPECT_EQ(page.image.pixels, std::vector<std::uint32_t>(6, 0xFF123456));
    EXPECT_EQ(page.links.at(0).area, (engine::PixelRect{1, 2, 1, 1}));
}

TEST(PageChannel, RefusesWhatASubvertedProgramMightSend) {
    // One fault a page, against an order of 2 x 2. The link past the edge, for instance, ends at 1
    // + 2 = 3 in a page 2 high.
    for (const auto& [fault, page] : std::map<std::string, Page>{
             {"wrong width", pageOf(SIDE + 1, SIDE)},
             {"lower than the view", pageOf(SIDE, 1)},
             {"too high", pageOf(SIDE, PageChannel::MAX_HEIGHT + 1)},
             {"pixels missing", {{SIDE, SIDE, {}}, {}}},
             {"link past the edge", pageOf(SIDE, SIDE, {{{1, 1, 1, SIDE}, "http://a/"}})},
             {"link before the edge", pageOf(SIDE, SIDE, {{{-1, 0, 1, 1}, "http://a/"}})},
             {"line break", pageOf(SIDE, SIDE, {{{0, 0, 1, 1}, "http://a/\nforged"}})},
             {"endless address", pageOf(SIDE, SIDE, {{{0, 0, 1, 1}, std::string(5000, 'a')}})},
         }) {
        EXPECT_FALSE(received(page)) << fault;
    }
}

TEST(PageChannel, PassesRequestsButNoUnknownOneNorAnEmptyAddress) {
    const auto heard = [](const std::vector<int>& numbers, const std::string& bytes = "") {
        std::array<int, 2> ends{};
        socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data());
        for (const int number : numbers) send(ends[0], &number, sizeof number, 0);
        send(ends[0], bytes.data(), bytes.size(), 0);
        close(ends[0]);
        std::optional<std::pair<platform::PageRequest, std::string>> request;
        try {
            request = PageChannel(ends[1]).receiveRequest();
        } catch (const std::runtime_error&) {
        }
        close(ends[1]);
        return request;
    };
    using enum platform::PageRequest;

    // An address travels as its length and then its bytes. Page goes without one, and a length of
    // 0 is refused.
    EXPECT_EQ(heard({static_cast<int>(Part), 3}, "a:b"), std::pair(Part, std::string("a:b")));
    EXPECT_EQ(heard({static_cast<int>(Page)}), std::pair(Page, std::string()));
    EXPECT_FALSE(heard({static_cast<int>(Page) + 1}));
    EXPECT_FALSE(heard({-1}));
    EXPECT_FALSE(heard({static_cast<int>(Prefetch), 0}));
}

}  // namespace
}  // namespace online
