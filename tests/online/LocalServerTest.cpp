#include "desktop/server/LocalServer.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "desktop/server/Html.h"
#include "platform/net/CurlTransport.h"
#include "tests/online/Pictures.h"
#include "tests/online/Waiting.h"
#include "tests/support/TempFolder.h"

namespace online {
namespace {

namespace fs = std::filesystem;
using engine::HttpResponse;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr const char* SCORE_POST = "/ozzu/score/getMyRank.do";
constexpr const char* REGISTRATION = "/ozzu/score/scoreReg.do?";
constexpr const char* SCORE_LIST = "/ozzu/score/scoreList.do?lvl=0&targetCd=TOLVANIBRECK";
constexpr const char* BOARD = "/ozzu/bbs/ozzuFree/bbmList.do";

std::string form(const std::string& points, const std::string& key = "") {
    return "targetCd=TOLVANIBRECK&lvl=1&lvlScore=" + points + "&totalScore=" + points +
           "&userKey=" + key;
}

/// Each stretch of the text that follows `open` and runs up to `close`.
std::vector<std::string> between(const std::string& text, const std::string& open, char close) {
    std::vector<std::string> found;
    for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        found.push_back(text.substr(at, text.find(close, at) - at));
    }
    return found;
}

class LocalServerTest : public testing::Test {
protected:
    void restart() { server.emplace(data.path(), assets.path()); }
    void SetUp() override { restart(); }

    HttpResponse visit(const std::string& path) {
        return fetch(client, get(server->root() + path));
    }

    HttpResponse submit(const std::string& body) {
        return fetch(client, post(server->root() + SCORE_POST, body));
    }

    /// Posts a game and returns the key of the reply.
    std::string play(int points, const std::string& key = "") {
        const std::string success =
            R"({"resultVo":{"completeYn":"Y","resultCd":"1","resultData":{"userKey":")";
        return between(submit(form(std::to_string(points), key)).body, success, '"').at(0);
    }

    std::vector<std::string> listedPoints() {
        return between(visit(SCORE_LIST).body, R"(class="points">)", '<');
    }

    tests::TempFolder data;
    tests::TempFolder assets;
    std::optional<desktop::LocalServer> server;
    platform::CurlTransport client;
};

TEST_F(LocalServerTest, AcceptsItsOwnKeysBackAndReplacesOthers) {
    const std::string key = play(100);

    EXPECT_EQ(key.size(), 32U);
    EXPECT_EQ(play(200, key), key);
    EXPECT_NE(play(300), key);
    EXPECT_THAT(play(400, "%22%27%20OR%201%3D1%20--"),
                AllOf(testing::MatchesRegex("[0-9a-f]{32}"), Not(key)));
}

TEST_F(LocalServerTest, TheRegistrationPageRanksThatGameAndRecordsNothing) {
    const std::string key = play(12500);
    for (const int points : {700, 700, 0}) play(points, key);

    for (const auto& [points, rank] :
         {std::pair("12500", "Rank 1 of 4"), {"700", "Rank 2 of 4"}, {"0", "Rank 4 of 4"}}) {
        EXPECT_THAT(visit(REGISTRATION + form(points, key)).body, HasSubstr(rank));
    }
    EXPECT_THAT(between(visit(REGISTRATION + form("700", key)).body, R"(class="total">)", '<'),
                ElementsAre("700"));
    EXPECT_EQ(visit(REGISTRATION + form("999", key)).status, 404);
    EXPECT_EQ(visit(REGISTRATION + form("700", "stranger")).status, 404);
    EXPECT_EQ(visit(REGISTRATION).status, 400);
    EXPECT_THAT(listedPoints(), ElementsAre("12,500", "700", "700", "0"));
}

TEST_F(LocalServerTest, ListsTheBestTwenty) {
    EXPECT_THAT(visit(SCORE_LIST).body, HasSubstr("No scores yet"));
    for (int game = 0; game < 23; ++game) play(game * 7 % 23);

    std::vector<std::string> expected;
    for (int points = 22; points > 2; --points) expected.push_back(std::to_string(points));
    EXPECT_EQ(listedPoints(), expected);
}

TEST_F(LocalServerTest, KeepsScoresAndKeysPrivatelyAcrossARestart) {
    EXPECT_TRUE(fs::is_empty(data.path()));
    const std::string key = play(300);
    restart();

    EXPECT_EQ(play(500, key), key);
    EXPECT_THAT(listedPoints(), ElementsAre("500", "300"));
    const fs::path file = data.path() / "scores.db";
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream stored(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}).find(key), std::string::npos);
}

TEST_F(LocalServerTest, RefusesBadPostsAndStoresNothing) {
    for (const auto& [body, status] : std::map<std::string, int>{
             {"", 400},
             {form(""), 400},
             {form("12x"), 400},
             {form("2147483648"), 400},
             {form("5") + "&totalScore=6", 400},
             {"targetCd=OTHER&lvl=1&lvlScore=5&totalScore=5&userKey=", 400},
             {"targetCd=TOLVANIBRECK&lvl=1&lvlScore=5&totalScore=5&other=", 400},
             {form("5", std::string(200'000, 'k')), 413},
         }) {
        const HttpResponse response = submit(body);
        EXPECT_EQ(response.status, status) << body.substr(0, 80);
        EXPECT_THAT(response.body, Not(HasSubstr("\"Y\"")));
    }
    EXPECT_EQ(visit(std::string(SCORE_POST) + "?" + form("5")).status, 404);
    EXPECT_TRUE(listedPoints().empty());
}

TEST_F(LocalServerTest, ADamagedDatabaseIsAnErrorNotASuccess) {
    data.write("scores.db", std::string(4096, 'x'));

    const HttpResponse response = submit(form("5"));

    EXPECT_EQ(response.status, 500);
    EXPECT_THAT(response.body, HasSubstr(R"("completeYn":"N")"));
    EXPECT_EQ(visit(SCORE_LIST).status, 500);
}

TEST_F(LocalServerTest, EveryPageRendersShowsNoKeyAndLinksToRealPages) {
    const std::string key = play(100);
    const std::string root = server->root();

    for (const std::string& url : {root, root + REGISTRATION + form("100", key), root + SCORE_LIST,
                                   root + BOARD, server->storePage() + "?id=com.ozzu.mmorvel"}) {
        SCOPED_TRACE(url);
        const HttpResponse response = fetch(client, get(url));
        EXPECT_EQ(response.status, 200);
        EXPECT_THAT(response.body, Not(HasSubstr(key)));
        const engine::Page page = render(url).value();
        EXPECT_EQ(page.image.pixels.front(), 0xFF120F2E);
        for (const auto& link : page.links) EXPECT_EQ(fetch(client, get(link.url)).status, 200);
    }
}

TEST_F(LocalServerTest, ServesTheGuidesPicturesAndNoOtherFile) {
    const auto colourOf = [](int item) { return 0xFFFF0000 + item; };
    for (int item = 1; item <= 12; ++item) {
        assets.write("b_item" + std::to_string(item) + "_2.png",
                     squarePicture(Format::Png, 130, colourOf(item)));
    }
    const std::string secret = data.write("icon.png", "secret");

    const engine::Page guide = render(server->root() + BOARD).value();

    for (int item = 1; item <= 11; ++item) {
        EXPECT_GT(std::ranges::count(guide.image.pixels, colourOf(item)), 5000) << item;
    }
    for (const std::string& name :
         {std::string("b_item12_2.png"), secret, "..%2F..%2F..%2F" + secret}) {
        EXPECT_EQ(visit("/pictures/" + name).status, 404) << name;
    }
}

TEST_F(LocalServerTest, ListensOnOneAddressAndStopsThoughAVisitorKeepsTalking) {
    const std::string root = server->root();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::stoi(root.substr(root.rfind(':') + 1)));
    const int visitor = socket(AF_INET, SOCK_STREAM, 0);
    const auto reaches = [&](in_addr_t host) {
        address.sin_addr.s_addr = htonl(host);
        return connect(visitor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    };
    EXPECT_FALSE(reaches(INADDR_LOOPBACK + 1));
    ASSERT_TRUE(reaches(INADDR_LOOPBACK));
    EXPECT_EQ(visit("/").status, 200);

    // A byte now and then keeps the server's own time-out from ever ending the visit.
    auto stopping = std::async(std::launch::async, [this] { server.reset(); });
    bool stopped = false;
    for (auto waited = PATIENCE.zero(); !stopped && waited < PATIENCE; ++waited) {
        send(visitor, "G", 1, MSG_NOSIGNAL);
        stopped = stopping.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    }
    close(visitor);
    EXPECT_TRUE(stopped);
}

TEST(Html, EscapesWhatFillsATemplateAndNeverExpandsIt) {
    using desktop::Html;

    EXPECT_EQ(Html::fill("<p>{{a}}</p>", {{"a", Html("<b c=\"'&\">{{a}}")}}).markup(),
              "<p>&lt;b c=&quot;&#39;&amp;&quot;&gt;{{a}}</p>");
}

}  // namespace
}  // namespace online
