/*
 * Drives CurlTransport through real transfers to servers that the tests start, and checks what the
 * server received as well as what the response says. Where the answer matters, a test goes through
 * fetch; the two tests about destruction call send themselves, so that the transport goes out of
 * scope with a transfer still pending. To make a look-up hang, the program puts its own
 * getaddrinfo before the system's, and a shared atomic tells the test that the look-up has begun.
 * Proxy variables are set before the transport is created and outlive it.
 */
#include "platform/net/CurlTransport.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <netdb.h>

#include <atomic>
#include <string_view>

#include "tests/online/TestServer.h"
#include "tests/online/Waiting.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr std::string_view STUCK_HOST = "stuck.invalid";
// Counts the look-ups that hang at this moment: up on entry, down again once the sleep is over.
std::atomic<int> stuckLookups = 0;

}  // namespace

/// Stands before the C library's, and makes one name's look-up hang as with a dead name server.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* req,
                           addrinfo** pai) {
    // The name may be null when only a service is looked up, and comparing null with a string_view
    // would be undefined.
    if (name != nullptr && name == STUCK_HOST) {
        ++stuckLookups;
        stuckLookups.notify_all();
        std::this_thread::sleep_for(online::PATIENCE);
        --stuckLookups;
        return EAI_AGAIN;
    }
    // RTLD_NEXT finds the definition after this one; a plain call by name would come back here
    // without end.
    return reinterpret_cast<decltype(&getaddrinfo)>(dlsym(RTLD_NEXT, "getaddrinfo"))(name, service,
                                                                                     req, pai);
}

namespace online {
namespace {

using namespace std::chrono_literals;
using engine::HttpResponse;
using platform::CurlTransport;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr std::size_t MEGABYTE = std::size_t{1} << 20;

TEST(CurlTransport, PostsAFormAndReturnsTheAnswerWithItsRequest) {
    TestServer server({{"/score", reply("{}", "application/json")}});
    CurlTransport transport;

    // The escaped ampersand must arrive as %26: decoded, it would split the value, and escaped
    // again it would read %2526.
    const HttpResponse response = fetch(transport, post(server.url("/score"), "a=1&key=x%26y"));

    EXPECT_TRUE(response.succeeded);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{}");
    EXPECT_EQ(response.request.tag, "tag");
    EXPECT_THAT(server.awaitRequest("/score"),
                AllOf(StartsWith("POST /score "),
                      HasSubstr("Content-Type: application/x-www-form-urlencoded\r\n"),
                      EndsWith("\r\n\r\na=1&key=x%26y")));
}

TEST(CurlTransport, SendsARequestsOwnHeadersToItsAddressAloneAndFollowsNoRedirectWithThem) {
    TestServer server({{"/moved", redirect("/elsewhere")}, {"/elsewhere", reply("here")}});
    CurlTransport transport;
    engine::HttpRequest request = post(server.url("/moved"), "a=1");
    request.headers = {"Own-Header: its value", "Other-Header: 2"};

    EXPECT_EQ(fetch(transport, request).status, 302);
    EXPECT_THAT(server.awaitRequest("/moved"), AllOf(HasSubstr("\r\nOwn-Header: its value\r\n"),
                                                     HasSubstr("\r\nOther-Header: 2\r\n")));
    // Without them, it follows.
    EXPECT_EQ(fetch(transport, get(server.url("/moved"))).body, "here");
    // The first entry is the request with headers, which stopped at the redirect; the other two
    // are the plain one, which went on.
    EXPECT_THAT(server.targets(), testing::ElementsAre("/moved", "/moved", "/elsewhere"));
}

TEST(CurlTransport, DeliversAnyWholeAnswer) {
    const std::string brackets(MEGABYTE, '[');
    // The length is given because a string built from the literal alone would end at the zero
    // byte, as "a".
    const std::string binary("a\0b", 3);
    const TestServer server({{"/error", reply("<h1>Oops</h1>", "text/html", 500)},
                             {"/brackets", reply(brackets)},
                             {"/moved", redirect("/binary")},
                             {"/binary", reply(binary)}});
    CurlTransport transport;

    for (const auto& [path, status, body] :
         {std::tuple("/error", 500, std::string("<h1>Oops</h1>")),
          std::tuple("/brackets", 200, brackets), std::tuple("/moved", 200, binary)}) {
        const HttpResponse response = fetch(transport, get(server.url(path)));
        // Success means that a whole answer came, whatever its status, so the 500 counts too.
        EXPECT_TRUE(response.succeeded) << path;
        EXPECT_EQ(response.status, status) << path;
        // Compared inside EXPECT_TRUE, so that a mismatch prints the path and not a megabyte of
        // brackets.
        EXPECT_TRUE(response.body == body) << path;
    }
}

TEST(CurlTransport, SaysWhyATransferFailedWithoutQuotingTheAddress) {
    tests::TempFolder folder;
    const std::string localFile = "file://" + folder.write("secret", "secret");
    const std::string whole = reply("secret, and the rest");
    // Five bytes short, the body ends after "secret, and the", 15 of its 20 bytes.
    const TestServer server({{"/cut", whole.substr(0, whole.size() - 5)},
                             {"/nothing", ""},
                             {"/huge", reply(std::string(MEGABYTE + 1, '['))},
                             {"/to-file", redirect(localFile)},
                             {"/to-ftp", redirect("ftp://127.0.0.1:1/secret")},
                             {"/loop", redirect("/loop")}});
    const TestServer impostor(speakSelfSignedTls);
    // The temporary server is gone at the end of this statement, so nothing listens at the address
    // it leaves behind.
    const std::string closedPort = TestServer().url("/secret");
    CurlTransport transport({.bodyBytes = MEGABYTE});

    for (const auto& [url, reason] : std::map<std::string, std::string>{
             {closedPort, "connect"},
             {server.url("/cut"), "partial"},
             {server.url("/nothing"), "nothing"},
             {server.url("/huge"), "too large"},
             {server.url("/to-file"), "protocol"},
             {server.url("/to-ftp"), "protocol"},
             {server.url("/loop"), "redirects"},
             {localFile, "protocol"},
             {impostor.url("/secret", "https"), "certificate"},
         }) {
        const HttpResponse response = fetch(transport, get(url));
        EXPECT_FALSE(response.succeeded) << url;
        // Holds for the cut answer too: the part that did arrive is not handed on.
        EXPECT_TRUE(response.body.empty()) << url;
        EXPECT_THAT(response.error,
                    AllOf(HasSubstr(reason), Not(HasSubstr("secret")), Not(HasSubstr("127."))))
            << url;
    }
}

TEST(CurlTransport, GivesUpOnSilence) {
    const TestServer server;
    CurlTransport transport({.totalTime = 50ms});

    const HttpResponse response = fetch(transport, get(server.url("/silent")));

    EXPECT_FALSE(response.succeeded);
    EXPECT_THAT(response.error, HasSubstr("Timeout"));
}

TEST(CurlTransport, AHangingTransferHoldsUpNeitherOthersNorDestruction) {
    TestServer server({{"/quick", reply("here")}});
    // Declared outside the block, so that it outlives the transport and can still tell whether a
    // response came during destruction.
    const Awaited<HttpResponse> abandoned;
    {
        // With no time limit to end the silent transfer, the block can be left only if destruction
        // abandons it.
        CurlTransport transport({.connectTime = NEVER, .totalTime = NEVER});
        transport.send(get(server.url("/silent")), abandoned.receiver());
        // Makes sure that the silent transfer is under way before the quick one has to get past
        // it.
        server.awaitRequest("/silent");
        EXPECT_EQ(fetch(transport, get(server.url("/quick"))).body, "here");
    }
    EXPECT_FALSE(abandoned.arrived());
}

TEST(CurlTransport, DestructionDoesNotWaitForANameLookUp) {
    // With a proxy from the environment, curl would look up the proxy's name instead of this one,
    // and the wait below would not end.
    const tests::ScopedVariable noProxy("no_proxy", std::string(STUCK_HOST));
    {
        CurlTransport transport;
        transport.send(get(std::string("http://").append(STUCK_HOST)), [](const HttpResponse&) {});
        // Blocks while the count is 0, so the transport is destroyed only after the look-up has
        // begun.
        stuckLookups.wait(0);
    }
    // Had destruction waited for the look-up, the sleep would be over and the count back at 0.
    EXPECT_EQ(stuckLookups, 1);
}

TEST(CurlTransport, UsesTheProxyExceptForThisMachine) {
    const TestServer server({{"/", reply("direct")}});
    // A proxy is asked for the whole address, not just the path, so its answers are listed under
    // full addresses. The name far.invalid cannot be resolved, so "proxied" can come only from
    // here.
    const TestServer proxy({{"http://far.invalid/", reply("proxied")}, {server.url("/"), ""}});
    const tests::ScopedVariable httpProxy("http_proxy", proxy.url(""));
    const tests::ScopedVariable noProxy("no_proxy", "");
    CurlTransport transport;
    EXPECT_EQ(fetch(transport, get("http://far.invalid/")).body, "proxied");
    EXPECT_EQ(fetch(transport, get(server.url("/"))).body, "direct");
}

}  // namespace
}  // namespace online
