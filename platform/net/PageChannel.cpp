/*
 * Carries page orders, requests, parts and finished pages over a socket. Numbers travel as raw
 * ints and texts as a length followed by bytes, with nothing to mark which field comes next, so
 * each receive must read exactly what its send wrote, in the same order. Received numbers are
 * checked against a range before use. A failure throws and may leave a message half read, after
 * which the stream cannot be picked up again.
 */
#include "platform/net/PageChannel.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

constexpr std::uint32_t OPAQUE = 0xFF000000;

/// The number of bytes that a `send` or `recv` has moved.
std::size_t bytesMoved(ssize_t result) {
    if (result > 0) return static_cast<std::size_t>(result);
    // Nothing moved, but the socket still holds, so the caller's loop waits again. A recv of 0
    // means that the other end has closed, and throws.
    if (result < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    throw std::runtime_error("the other end is gone");
}

}  // namespace

void PageChannel::sendOrder(const PageOrder& order) {
    sendUrl(order.url);
    sendNumber(order.width);
    sendNumber(order.height);
    sendText(order.contentType);
    sendText(order.document);
}

PageOrder PageChannel::receiveOrder() {
    // Braced initialisers run from left to right, which keeps these reads in the order of
    // sendOrder.
    return {.url = receiveUrl(),
            .width = receiveNumber(1, MAX_WIDTH),
            .height = receiveNumber(1, MAX_HEIGHT),
            .contentType = receiveText(MAX_URL_LENGTH),
            .document = receiveText(MAX_DOCUMENT_BYTES)};
}

void PageChannel::sendRequest(PageRequest request, const std::string& url) {
    sendNumber(static_cast<int>(request));
    if (request != PageRequest::Page) sendUrl(url);
}

std::pair<PageRequest, std::string> PageChannel::receiveRequest() {
    // The range check relies on Prefetch and Page being the lowest and highest requests; a new one
    // must lie between them.
    const auto request = static_cast<PageRequest>(receiveNumber(
        static_cast<int>(PageRequest::Prefetch), static_cast<int>(PageRequest::Page)));
    return {request, request != PageRequest::Page ? receiveUrl() : ""};
}

void PageChannel::sendPart(const std::string& bytes) { sendText(bytes); }

std::string PageChannel::receivePart() { return receiveText(MAX_PART_BYTES); }

void PageChannel::sendPage(const engine::Page& page) {
    // The other end takes this with receiveRequest before it calls receivePage, which starts at
    // the width.
    sendRequest(PageRequest::Page, "");
    sendNumber(page.image.width);
    sendNumber(page.image.height);
    // The count of pixels is not sent: the receiver works it out as width times height, so the
    // image must hold exactly that many.
    sendBytes(page.image.pixels.data(), page.image.pixels.size() * sizeof(std::uint32_t));
    sendNumber(static_cast<int>(page.links.size()));
    for (const auto& [area, url] : page.links) {
        for (const int number : {area.x, area.y, area.width, area.height}) sendNumber(number);
        sendUrl(url);
    }
}

engine::Page PageChannel::receivePage(const PageOrder& order) {
    engine::Page page;
    engine::Image& image = page.image;
    // The width must equal the one ordered, while the height may exceed it up to MAX_HEIGHT. Both
    // are checked before they size the buffer.
    image.width = receiveNumber(order.width, order.width);
    image.height = receiveNumber(order.height, MAX_HEIGHT);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    receiveBytes(image.pixels.data(), image.pixels.size() * sizeof(std::uint32_t));
    // Makes the image opaque whatever alpha arrived: 0x00123456 becomes 0xFF123456.
    for (std::uint32_t& pixel : image.pixels) pixel |= OPAQUE;

    page.links.resize(receiveNumber(0, MAX_LINKS));
    for (auto& [area, url] : page.links) {
        area.x = receiveNumber(0, image.width - 1);
        area.y = receiveNumber(0, image.height - 1);
        // Keeps the link inside the image: with a width of 320 and x at 300, only 1 to 20 passes.
        area.width = receiveNumber(1, image.width - area.x);
        area.height = receiveNumber(1, image.height - area.y);
        url = receiveUrl();
    }
    return page;
}

void PageChannel::sendNumber(int number) { sendBytes(&number, sizeof number); }

int PageChannel::receiveNumber(int least, int most) {
    int number = 0;
    receiveBytes(&number, sizeof number);
    if (number < least || number > most) throw std::runtime_error("a number is out of range");
    return number;
}

void PageChannel::sendText(const std::string& text) {
    sendNumber(static_cast<int>(text.size()));
    sendBytes(text.data(), text.size());
}

std::string PageChannel::receiveText(int most) {
    // A length out of range throws before any memory is taken for it.
    std::string text(receiveNumber(0, most), '\0');
    receiveBytes(text.data(), text.size());
    return text;
}

// Bytes are compared as unsigned, or those from 0x80 up could count as negative and be refused as
// control characters.
bool PageChannel::carries(const std::string& url) {
    // Addresses end up in the log, where a control character could forge a line.
    return !url.empty() && url.size() <= MAX_URL_LENGTH &&
           std::ranges::none_of(url, [](unsigned char byte) { return byte < ' '; });
}

std::string PageChannel::receiveUrl() {
    std::string url = receiveText(MAX_URL_LENGTH);
    if (!carries(url)) throw std::runtime_error("an address is empty or holds a control character");
    return url;
}

void PageChannel::sendBytes(const void* data, std::size_t size) {
    for (std::size_t sent = 0; sent < size;) {
        await(POLLOUT);
        // A send may take only part of the data, so the loop goes on from there. MSG_DONTWAIT
        // leaves all waiting to await, which knows the deadline, and MSG_NOSIGNAL turns a closed
        // peer into an error instead of SIGPIPE.
        sent += bytesMoved(send(m_socket, static_cast<const char*>(data) + sent, size - sent,
                                MSG_DONTWAIT | MSG_NOSIGNAL));
    }
}

void PageChannel::receiveBytes(void* data, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
        await(POLLIN);
        got += bytesMoved(recv(m_socket, static_cast<char*>(data) + got, size - got, MSG_DONTWAIT));
    }
}

void PageChannel::await(short event) const {
    // Rounded up, so that a last 0.3 ms still counts as 1 and not as late.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
    if (left.count() <= 0) throw std::runtime_error("the other end is late");
    pollfd watched{.fd = m_socket, .events = event, .revents = 0};
    // The result can be ignored: after a timeout or an interruption the non-blocking call moves
    // nothing, and the next await checks the deadline again.
    poll(&watched, 1,
         static_cast<int>(std::min<std::int64_t>(left.count(), std::numeric_limits<int>::max())));
}

}  // namespace platform
