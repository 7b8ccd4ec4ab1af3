/*
 * Lays out pages from test servers with the real page program and checks the pixels, the links,
 * the requests that the servers saw and the state of the process. Most checks call render and look
 * at the finished page. Where the program must be watched at work, a test starts a load itself,
 * waits until a server has been asked for something, and only then looks into /proc or sends
 * signals. Such a test keeps the load in a variable, because resetting it abandons the page.
 * Finding the program relies on there being one such child at a time.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <thread>

#include "platform/net/PageChannel.h"
#include "tests/online/Pictures.h"
#include "tests/online/TestServer.h"
#include "tests/online/Waiting.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempFolder.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using engine::Page;
using engine::PixelRect;

constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t BLUE = 0xFF0000FF;
constexpr std::uint32_t GREY = 0xFF808080;

std::string html(const std::string& body) { return reply("<body style='margin:0'>" + body); }

// Takes the parts by value because it adds the page itself under "/". The server lives until
// render has returned, and a page that fails to render throws at value().
Page renderHtml(const std::string& body, TestServer::Replies parts = {}) {
    parts["/"] = html(body);
    const TestServer server(parts);
    return render(server.url("/")).value();
}

std::uint32_t pixelAt(const Page& page, int x, int y) {
    // Rows lie one after another. Only an index outside the whole picture throws: an x equal to
    // the width reads the first pixel of the next row.
    return page.image.pixels.at(y * page.image.width + x);
}

int countIn(const Page& page, const PixelRect& area, std::uint32_t colour) {
    int count = 0;
    // The right and bottom edges are exclusive, so {0, 0, 100, 50} covers 5000 pixels. An area
    // that reaches below the picture throws in pixelAt.
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) count += pixelAt(page, x, y) == colour;
    }
    return count;
}

int count(const Page& page, std::uint32_t colour) {
    return static_cast<int>(std::ranges::count(page.image.pixels, colour));
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    while (times-- > 0) all += text;
    return all;
}

/// Asks until the answer is yes, or patience runs out.
bool soon(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + PATIENCE;
    // The condition is asked before the clock, so it gets at least one chance, and what it assigns
    // is still there for the caller afterwards.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// waitpid gives 0 while a child runs and its number if it has just been reaped, so a negative
// result means that not even a finished child was left uncollected.
bool hasNoChildProcess() { return waitpid(-1, nullptr, WNOHANG) < 0; }

/// What the process is doing: 'S' asleep, 'T' stopped and so on; 0 once it has gone.
char stateOf(pid_t process) {
    const auto state = tests::stateOf(process);
    return state ? state->state : 0;
}

/// Our one page program, or 0 if none runs.
pid_t pageProgram() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t process = std::atoi(entry.path().filename().c_str());
        // Entries that are no process, such as "self", become 0 in atoi.
        if (process == 0) continue;
        const auto state = tests::stateOf(process);
        // The parent is compared too, so that the program of another test run on the same machine
        // is not taken for ours.
        if (state && state->program == "morvel-page" && state->parent == getpid()) return process;
    }
    return 0;
}

/// What the kernel says of our one page program: "NoNewPrivs:\t1" and such, one a line.
std::string statusOfPageProgram(const std::vector<std::string>& fields) {
    const pid_t program = pageProgram();
    if (program == 0) return "";
    std::string status;
    std::string line;
    std::ifstream file("/proc/" + std::to_string(program) + "/status");
    while (std::getline(file, line)) {
        for (const std::string& field : fields) {
            // The colon keeps "Seccomp" from matching longer names that begin alike. Lines come in
            // the order of the kernel's file, whatever the order of the fields.
            if (line.starts_with(field + ":")) status += line + "\n";
        }
    }
    return status;
}

TEST(PageProcessRenderer, PaintsTextTablesAndColoursFromAStylesheet) {
    // look.css imports itself, which must not go on forever, and more.css, whose grey shows that
    // an import within a stylesheet is followed.
    const Page page = renderHtml(
        "<title>unseen</title><link rel=stylesheet href=look.css>"
        "<table><tr><td class=left><td bgcolor=#00ff00></table><div>Morvel</div>",
        {{"/look.css", reply("@import 'look.css'; @import 'more.css';"
                             "table { border-spacing: 0 } .left { background: red }"
                             "td { width: 100px; height: 50px; padding: 0 }"
                             "div { color: blue; font-size: 60px }",
                             "text/css")},
         {"/more.css", reply("html { background: #808080 }", "text/css")}});

    EXPECT_EQ(page.image.width, VIEW_WIDTH);
    EXPECT_EQ(page.image.height, VIEW_HEIGHT);
    EXPECT_EQ(countIn(page, {0, 0, 100, 50}, RED), 5000);
    EXPECT_EQ(countIn(page, {100, 0, 100, 50}, GREEN), 5000);
    // The number of blue pixels depends on the font, hence a range. The last matcher demands that
    // all the blue of the page lies in this area.
    EXPECT_THAT(countIn(page, {0, 50, 250, 80}, BLUE),
                testing::AllOf(testing::Gt(500), testing::Lt(6000), count(page, BLUE)));
    EXPECT_EQ(pixelAt(page, VIEW_WIDTH - 1, VIEW_HEIGHT - 1), GREY);
}

TEST(PageProcessRenderer, PaintsPicturesAndGoesOnWithoutBrokenOnes) {
    const std::string png = squarePicture(Format::Png, 10, RED);
    // The space in 'a b.png' must be asked for as %20. clear.png is red with an alpha of 0, so it
    // must leave no red behind, and gone.png is a sound picture that only its status 404 rules
    // out.
    const Page page = renderHtml(
        "<style>img { display: block }</style><img src='a b.png' width=40 height=20>"
        "<img src=photo.jpg><img src=clear.png><img src=broken.png><img src=gone.png>",
        {{"/a%20b.png", reply(png)},
         {"/photo.jpg", reply(squarePicture(Format::Jpeg, 16, GREY))},
         {"/clear.png", reply(squarePicture(Format::Png, 10, RED & 0xFFFFFF))},
         {"/broken.png", reply(png.substr(0, 20))},
         {"/gone.png", reply(png, "image/png", 404)}});

    EXPECT_EQ(countIn(page, {0, 0, 40, 20}, RED), 800);
    // A grey of 0x80 is the middle value that JPEG stores as zero, so it comes back exactly in
    // spite of the lossy format.
    EXPECT_EQ(countIn(page, {0, 20, 16, 16}, GREY), 256);
    // Whatever the two good pictures do not cover must be white, so the other three may leave no
    // mark.
    EXPECT_EQ(count(page, WHITE), VIEW_WIDTH * VIEW_HEIGHT - 800 - 256);
}

TEST(PageProcessRenderer, ReadsTheCharacterSetThatThePageDeclares) {
    // The byte E9 is an e with an acute accent in ISO-8859-1 but no complete character in UTF-8,
    // so the pictures agree only if the declaration is heeded.
    EXPECT_TRUE(renderHtml("<meta charset='iso-8859-1'>caf\xE9").image.pixels ==
                renderHtml("caf&eacute;").image.pixels);
}

TEST(PageProcessRenderer, LinksCoverTheirWordsAndStartFromWhereARedirectLed) {
    const TestServer server(
        {{"/", redirect("/dir/page")},
         {"/dir/page",
          html("<a href='next?a=1&amp;b=%26' style='display:block; width:80px; height:30px;"
               "  padding:5px; margin-left:10px'></a>"
               "<div style='display:none'><a href=hidden>hidden</a></div>"
               "<p style='font-size:50px; margin-left:40px'>plain "
               "<a href=/top style='color:red'>one <b>two</b><br>three</a> plain")}});

    const Page page = render(server.url("/")).value();

    // One area for the block link and at least one for each of the two lines that the br makes of
    // the other link.
    ASSERT_GE(page.links.size(), 3U);
    // "next" is resolved against /dir/page, not against "/". The entity &amp; is decoded, while
    // %26 stays as it is.
    EXPECT_EQ(page.links[0].url, server.url("/dir/next?a=1&b=%26"));
    // The padding belongs to the link and the margin does not: 80 + 2 * 5 = 90 wide, 30 + 2 * 5 =
    // 40 high, starting at 10.
    EXPECT_EQ(page.links[0].area, (PixelRect{10, 0, 90, 40}));
    int covered = 0;
    for (const Page::Link& link : std::span(page.links).subspan(1)) {
        // This also proves that the hidden link has no area, since its address would differ.
        EXPECT_EQ(link.url, server.url("/top"));
        EXPECT_EQ(countIn(page, link.area, 0xFF000000), 0) << "covers plain text";
        covered += countIn(page, link.area, RED);
    }
    EXPECT_GT(covered, 0);
    // The sum equals all the red there is, so no red word lies outside the areas and none is
    // counted twice by overlapping ones.
    EXPECT_EQ(covered, count(page, RED));
}

TEST(PageProcessRenderer, ShrinksAWidePageWithItsLinks) {
    const Page page = renderHtml(
        "<div style='width:1280px; height:4000px'><a href=far style='display:block;"
        "  margin-left:1180px; height:100px; background:red'></a></div>");

    // Everything is halved: 4000 becomes 2000, the link's left edge goes from 1180 to 590, and its
    // 100 x 100 pixels become 50 x 50.
    EXPECT_EQ(page.image.height, 2000);
    const PixelRect corner{590, 0, 50, 50};
    EXPECT_EQ(page.links.at(0).area, corner);
    EXPECT_EQ(countIn(page, corner, RED), 2500);
}

TEST(PageProcessRenderer, CutsOffAnEndlessPageAndItsLinks) {
    // In full, this would be 2000 links and 2000 * 4 = 8000 pixels of height.
    const Page page = renderHtml(repeated("<a href=x style='display:block;height:4px'></a>", 2000));

    EXPECT_EQ(page.image.height, platform::PageChannel::MAX_HEIGHT);
    EXPECT_EQ(page.links.size(), platform::PageChannel::MAX_LINKS);
}

TEST(PageProcessRenderer, NeverReadsALocalFile) {
    tests::TempFolder folder;
    const std::string picture =
        "file://" + folder.write("a.png", squarePicture(Format::Png, 9, RED));
    const std::string style = "file://" + folder.write("a.css", "html { background: red }");
    const std::string document = "file://" + folder.write("a.html", "<p>secret");

    // The local files are tried as a stylesheet, as a picture and as the target of a redirected
    // picture. Each would bring red into the page if it were read.
    const Page page = renderHtml("<link rel=stylesheet href=" + style + "><img src=" + picture +
                                     "><img src=moved.png><a href=" + document + ">link</a>",
                                 {{"/moved.png", redirect(picture)}});
    const TestServer server({{"/", redirect(document)}});

    EXPECT_EQ(count(page, RED), 0);
    // The link itself is kept in the page; it is opening it that must fail, just as a redirect to
    // the same file must.
    EXPECT_FALSE(render(page.links.at(0).url));
    EXPECT_FALSE(render(server.url("/")));
}

TEST(PageProcessRenderer, ShowsAnErrorPageButFailsWhereThereIsNoPage) {
    const TestServer server({{"/error", reply("<p>Gone", "text/html", 404)},
                             {"/empty", reply("", "text/html", 500)},
                             {"/archive", reply("PK", "application/zip")}});

    EXPECT_TRUE(render(server.url("/error")));
    EXPECT_FALSE(render(server.url("/empty")));
    EXPECT_FALSE(render(server.url("/archive")));
    // The temporary server is gone at the end of this statement, so its port no longer has a
    // listener.
    const std::string closedPort = TestServer().url("/");
    EXPECT_FALSE(render(closedPort));
    EXPECT_FALSE(render(server.url("/error"), {}, "/no/such/program"));
    // Unlike the program before, this one does start, but it exits without sending a page.
    EXPECT_FALSE(render(server.url("/error"), {}, "/bin/true"));
}

TEST(PageProcessRenderer, EachLimitEndsAHostilePage) {
    const TestServer server(
        {{"/nested", html(repeated("<table><tr><td>a b", 50))},
         {"/colspan", html("<table><tr><td colspan=2000000000>a<tr><td>b</table>")}});

    // With the wall clock out of play, only the processor time can end the nested tables.
    EXPECT_FALSE(render(server.url("/nested"), {.wallTime = NEVER, .cpuTime = 1s}));
    // Neither clock may help here, so something other than time has to stop two billion columns.
    EXPECT_FALSE(render(server.url("/colspan"), {.wallTime = NEVER, .cpuTime = NEVER}));
    EXPECT_FALSE(render(server.url("/silent"), {.wallTime = 100ms}));
    EXPECT_TRUE(hasNoChildProcess());
}

TEST(PageProcessRenderer, FetchesNoMoreThanAPageMay) {
    constexpr int SIDE = 10;
    constexpr std::size_t MIB = 1 << 20;
    constexpr std::size_t UNBOUNDED = std::numeric_limits<std::size_t>::max();
    const std::string redPicture = squarePicture(Format::Png, SIDE, RED);
    const std::string red = reply(redPicture, "image/png");
    // Each address is a part of its own, though the server answers all alike.
    const auto numbered = [](const std::string& tag, const std::string& path, int count) {
        std::string tags;
        for (int number = 0; number < count; ++number) {
            // For "img src", "red.png" and 2 this gives <img src='red.png?0'><img
            // src='red.png?1'>.
            tags += "<" + tag + "='" + path + "?" + std::to_string(number) + "'>";
        }
        return tags;
    };
    // A server of another kind, whom a redirect names: it hangs up on any visitor.
    std::atomic<int> visitsElsewhere = 0;
    // The counter is declared before the server, and so outlives the handler that refers to it.
    const TestServer elsewhere([&visitsElsewhere](int /*socket*/) { ++visitsElsewhere; });

    struct Case {
        const char* what;
        TestServer::Replies replies;
        bool laidOut = true;
        int redSquares = 0;  ///< The red pictures that are drawn.
        std::size_t mostRequests = UNBOUNDED;
        std::size_t mostBytesTaken = UNBOUNDED;
    };
    // Of parts of 3 MiB, ten make 30 MiB and the eleventh would pass 32 MiB, which is where the
    // counts of 10 and 11 below come from.
    const std::vector<Case> cases{
        {.what = "more than 64 parts",
         .replies = {{"/", html(numbered("img src", "red.png", 70))}, {"/red.png", red}},
         .redSquares = 64,
         .mostRequests = 1 + 64},
        // Only the size of the large parts counts. Those under way when the allowance runs out are
        // cut off, and no more begin: beside the page and the small picture, the server is asked
        // for the ten that fit whole, and for one more on each of the four connections it is given.
        {.what = "more than 32 MiB of parts in all",
         .replies = {{"/", html(numbered("img src", "red.png", 1) +
                                numbered("img src", "large.png", 63))},
                     {"/red.png", red},
                     {"/large.png", reply(std::string(3 * MIB, 'x'), "image/png")}},
         .redSquares = 1,
         .mostRequests = 1 + 1 + 10 + 4,
         .mostBytesTaken = 40 * MIB},
        // A stylesheet is asked for once the one before it has come: the eleventh is cut off, and
        // the last is asked for when the allowance has run out.
        {.what = "more than 32 MiB of stylesheets, which are asked for one by one",
         .replies = {{"/", html(numbered("link rel=stylesheet href", "large.css", 12))},
                     {"/large.css", reply("/*" + std::string(3 * MIB, 'x') + "*/", "text/css")}},
         .mostRequests = 1 + 11,
         .mostBytesTaken = 40 * MIB},
        {.what = "a part with an error status",
         .replies = {{"/", html("<img src=399.png><img src=400.png><img src=500.png>")},
                     {"/399.png", reply(redPicture, "image/png", 399)},
                     {"/400.png", reply(redPicture, "image/png", 400)},
                     {"/500.png", reply(redPicture, "image/png", 500)}},
         .redSquares = 1},
        // The game reads a little beyond the 2 MiB that it keeps, and far from twice as much.
        {.what = "a page beyond 2 MiB",
         .replies = {{"/", html(std::string(16 * MIB, ' '))}},
         .laidOut = false,
         .mostBytesTaken = 3 * MIB},
        {.what = "a page that leads to another scheme",
         .replies = {{"/", redirect(elsewhere.url("/", "ftp"))}},
         .laidOut = false},
        {.what = "a part that leads to another scheme",
         .replies = {{"/", html("<img src=moved.png>")},
                     {"/moved.png", redirect(elsewhere.url("/red.png", "ftp"))}}},
    };
    for (const Case& each : cases) {
        visitsElsewhere = 0;
        // A fresh server for each case lets the requests and bytes be counted from zero.
        TestServer server(each.replies);
        const std::optional<Page> page = render(server.url("/"));
        EXPECT_EQ(page.has_value(), each.laidOut) << each.what;
        if (page) {
            // 64 squares, for instance, make 64 * 10 * 10 = 6400 red pixels. The count is exact,
            // so a picture too many fails as surely as one too few.
            EXPECT_EQ(count(*page, RED), each.redSquares * SIDE * SIDE) << each.what;
        }
        EXPECT_LE(server.targets().size(), each.mostRequests) << each.what;
        EXPECT_LE(server.taken(), each.mostBytesTaken) << each.what;
        EXPECT_EQ(visitsElsewhere, 0) << each.what;
    }
}

TEST(PageProcessRenderer, ThePageProgramWorksWithoutPrivilegesUnderAFilter) {
    TestServer server({{"/", html("<link rel=stylesheet href=silent.css>")}});
    const Awaited<std::optional<Page>> page;
    const auto load = platform::PageProcessRenderer(PAGE_PROGRAM)
                          .load(server.url("/"), VIEW_WIDTH, VIEW_HEIGHT, page.receiver());
    // The stylesheet's address stands only in the page, so once it is asked for, the program is
    // already at work on what the server sent.
    server.awaitRequest("/silent.css");

    // Seccomp mode 2 means that a filter is installed; 1 would be the strict mode.
    EXPECT_EQ(statusOfPageProgram({"NoNewPrivs", "Seccomp"}), "NoNewPrivs:\t1\nSeccomp:\t2\n");
}

TEST(PageProcessRenderer, ThePageProgramGoesOnAfterBeingStoppedAndContinued) {
    // The stylesheet comes once the program has been stopped and continued while it waited for it.
    std::atomic<bool> asked = false;
    std::promise<void> release;
    TestServer late([&asked, released = release.get_future().share()](int socket) {
        std::string head;
        // Reads byte by byte up to the blank line that ends the request's head, or until the other
        // side hangs up.
        for (char byte = 0; !head.ends_with("\r\n\r\n") && recv(socket, &byte, 1, 0) == 1;) {
            head += byte;
        }
        asked = true;
        // The wait is bounded because a failed ASSERT leaves the test without releasing the
        // answer, and the server must still be able to finish.
        released.wait_for(PATIENCE);
        const std::string answer = reply("html { background: red }", "text/css");
        // If the program has gone, the flag makes this an error instead of a SIGPIPE that would
        // end the whole test run.
        send(socket, answer.data(), answer.size(), MSG_NOSIGNAL);
    });
    const TestServer server({{"/", html("<link rel=stylesheet href=" + late.url("/a.css") + ">")}});
    Awaited<std::optional<Page>> page;
    const auto load = platform::PageProcessRenderer(PAGE_PROGRAM)
                          .load(server.url("/"), VIEW_WIDTH, VIEW_HEIGHT, page.receiver());
    pid_t program = 0;
    ASSERT_TRUE(soon([&] { return asked && (program = pageProgram()) != 0; }));
    // Only a program that sleeps is stopped in the middle of a wait. Some waiting calls on Linux
    // return early with EINTR after such a stop, even without a signal handler.
    ASSERT_TRUE(soon([&] { return stateOf(program) == 'S'; })) << "it does not wait";

    // As Ctrl-Z and `fg` do to the game's process group.
    kill(program, SIGSTOP);
    // Stopping takes effect a little after kill returns, so SIGCONT must not follow before the
    // state is seen to have changed.
    EXPECT_TRUE(soon([&] { return stateOf(program) == 'T'; }));
    kill(program, SIGCONT);
    // The answer is sent only now, so the program has to take up its wait again to receive it.
    release.set_value();

    const std::optional<Page> laidOut = page.get();
    ASSERT_TRUE(laidOut);
    EXPECT_EQ(count(*laidOut, RED), VIEW_WIDTH * VIEW_HEIGHT);
}

TEST(PageProcessRenderer, ALoadHoldsNoneOfOurDescriptorsAndCanBeAbandoned) {
    TestServer server;
    std::array<int, 2> inheritable{};
    // Without O_CLOEXEC both ends would pass to a child unless the load prevents it. O_NONBLOCK
    // keeps the read below from hanging if one did.
    ASSERT_EQ(pipe2(inheritable.data(), O_NONBLOCK), 0);
    const Awaited<std::optional<Page>> page;
    auto load = platform::PageProcessRenderer(PAGE_PROGRAM)
                    .load(server.url("/silent"), VIEW_WIDTH, VIEW_HEIGHT, page.receiver());
    server.awaitRequest("/silent");

    close(inheritable[1]);
    char byte = 0;
    // 0 is the end of the stream, which comes only when nobody holds the writing end any more. If
    // the child had it, the read would give -1.
    EXPECT_EQ(read(inheritable[0], &byte, 1), 0) << "the child keeps the pipe open";
    close(inheritable[0]);

    // Abandoning runs on a thread of its own so that its duration can be measured against
    // PATIENCE.
    auto abandoning = std::async(std::launch::async, [&load] { load.reset(); });
    ASSERT_EQ(abandoning.wait_for(PATIENCE), std::future_status::ready);
    // An abandoned load must not report anything, not even an empty page, and its process must
    // have been collected by the time reset returns.
    EXPECT_FALSE(page.arrived());
    EXPECT_TRUE(hasNoChildProcess());
}

}  // namespace
}  // namespace online
