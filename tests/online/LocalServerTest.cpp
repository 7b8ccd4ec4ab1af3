/*
 * Starts the desktop server on a loopback port and checks it from outside, with the ordinary HTTP
 * client where a well-formed request will do and with raw sockets where exact bytes, timing or the
 * number of connections matter. The fixture gives a test its own data and assets folders and a
 * server over them. Scores go in as form posts signed with the server's secret and are read back
 * out of the HTML of its pages. A restart keeps the folders but changes the secret, so whatever
 * was derived from the old server has to be asked for again. The last two tests need no score
 * list: they drive the underlying request reader and the template filler by themselves.
 */
#include "desktop/server/LocalServer.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/foundation/ItemFacts.h"
#include "desktop/server/Html.h"
#include "desktop/server/LoopbackServer.h"
#include "desktop/server/ScoreBook.h"
#include "platform/net/CurlTransport.h"
#include "tests/online/Pictures.h"
#include "tests/online/Waiting.h"
#include "tests/support/ForeignSideFiles.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TempFolder.h"

namespace online {
namespace {

namespace fs = std::filesystem;
using engine::HttpResponse;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* SCORE_POST = "/ozzu/score/getMyRank.do";
// Ends in its question mark, so that form() can be appended as the query.
constexpr const char* REGISTRATION = "/ozzu/score/scoreReg.do?";
constexpr const char* SCORE_LIST = "/ozzu/score/scoreList.do?lvl=0&targetCd=TOLVANIBRECK";
constexpr const char* BOARD = "/ozzu/bbs/ozzuFree/bbmList.do";

// Nothing is checked or escaped, so a test can pass points that are no number, or a key that is
// already percent-encoded. The points go in twice, as lvlScore and as totalScore; an empty key is
// what a player without one sends.
std::string form(const std::string& points, const std::string& key = "") {
    return "targetCd=TOLVANIBRECK&lvl=1&lvlScore=" + points + "&totalScore=" + points +
           "&userKey=" + key;
}

/// The header that names the server on this port.
std::string hostLine(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

/// A post of the score form as a browser would send it, with these headers besides.
std::string rawPost(int port, const std::string& body, const std::string& headers) {
    // The headers passed in must each end in their own CRLF, as they are pasted in front of the
    // form's own. The length is counted from the body, so the two agree.
    return std::string("POST ") + SCORE_POST + " HTTP/1.1\r\n" + hostLine(port) + headers +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Takes host and port in the machine's own byte order, as INADDR_LOOPBACK is defined, and swaps
// them here. So INADDR_LOOPBACK + 1 means 127.0.0.2.
sockaddr_in addressOf(in_addr_t host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(host);
    return address;
}

/// A raw connection to the server, which sends exactly what it is given.
class Visitor {
public:
    explicit Visitor(int port) : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The count is used as whole seconds. It bounds each single recv, so a server that falls
        // silent makes a test fail instead of hang.
        const timeval patience{PATIENCE.count(), 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // Without this the system may hold back a small write until the one before it is
        // acknowledged, and the tests that send one letter at a time would have their letters
        // merged and delayed.
        const int yes = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const sockaddr_in address = addressOf(INADDR_LOOPBACK, port);
        if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot reach the server");
        }
    }
    ~Visitor() { close(m_socket); }
    Visitor(const Visitor&) = delete;
    Visitor& operator=(const Visitor&) = delete;

    /// False once the server has hung up.
    bool say(std::string_view bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program. A first send after the server has closed can still succeed,
        // as the system learns of it only from the answer, so whoever waits for a hang-up has to
        // keep sending.
        return send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    /// What the server says until it hangs up, or until it has said `enough` bytes, or until it
    /// has been silent for too long.
    std::string hear(std::size_t enough = std::string::npos) {
        std::string heard;
        std::array<char, 4096> buffer{};
        // Asks for no more than is still wanted, so bytes beyond `enough` stay in the socket for a
        // later reply(). It does not look at m_heard, so it has to come before any reply() that
        // might have read ahead.
        while (heard.size() < enough) {
            const ssize_t length =
                recv(m_socket, buffer.data(), std::min(buffer.size(), enough - heard.size()), 0);
            // Zero is an orderly close and a negative length an error or the time-out; what came
            // before either is still returned.
            if (length <= 0) break;
            heard.append(buffer.data(), length);
        }
        return heard;
    }

    /// The next whole reply: its head, and as much body as that head announces unless it answers a
    /// HEAD. Empty if the server hangs up or falls silent first.
    std::string reply(bool toHead = false) {
        std::array<char, 4096> buffer{};
        // Looks at the bytes already held before receiving more. One recv can bring the replies to
        // several requests sent together, and receiving first would then wait for bytes that never
        // come.
        while (true) {
            const std::size_t headEnd = m_heard.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // The reply to a HEAD announces the length that a GET would have but sends no
                // body; waiting for one would swallow the next reply.
                const std::size_t length =
                    toHead ? 0 : announcedLength(m_heard.substr(0, headEnd + 2));
                const std::size_t end = headEnd + 4 + length;
                if (m_heard.size() >= end) {
                    std::string whole = m_heard.substr(0, end);
                    // Whatever follows belongs to the next reply and stays held for the next call.
                    m_heard.erase(0, end);
                    return whole;
                }
            }
            const ssize_t length = recv(m_socket, buffer.data(), buffer.size(), 0);
            if (length <= 0) return {};
            m_heard.append(buffer.data(), length);
        }
    }

    /// The status of the next reply, or 0 if there is none.
    int nextStatus(bool toHead = false) {
        const std::string heard = reply(toHead);
        // In "HTTP/1.1 200 OK" the nine characters up to the space come first, so the status is
        // the three characters from position 9.
        return heard.starts_with("HTTP/1.") ? std::stoi(heard.substr(9, 3)) : 0;
    }

    /// The status of the reply to these bytes, or 0 if there is none.
    int status(std::string_view request) {
        // The result of say() is left aside, because the server may answer and hang up before it
        // has taken in every byte, and that answer is what counts.
        say(request);
        return nextStatus(request.starts_with("HEAD "));
    }

private:
    // Header names may come in either case, so the head is lowered before the search. The CRLF in
    // front of the name keeps it from matching the tail of a longer header's name. A head without
    // the header counts as having no body.
    static std::size_t announcedLength(std::string head) {
        std::ranges::transform(head, head.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string name = "\r\ncontent-length:";
        const std::size_t at = head.find(name);
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + name.size()));
    }

    int m_socket;
    // Bytes that reply() has received but not yet returned.
    std::string m_heard;
};

/// True if another program could take the port too, even asking to share it.
bool canShare(in_addr_t host, int port) {
    const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The other socket asks for both kinds of sharing, so if the bind fails, that is because the
    // server's socket does not allow it and not because this one failed to ask.
    const int yes = 1;
    setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    const sockaddr_in address = addressOf(host, port);
    const bool bound =
        bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(other);
    return bound;
}

/// True if the socket of this process that listens on the port lets others bind to it as well:
/// the system does not hold a listening socket to that, so the test cannot tell otherwise.
bool asksToShare(int port) {
    // How many descriptor numbers are tried. The listening socket must have a number below this to
    // be found; numbers that are closed or are no socket fail in getsockname and are passed over.
    constexpr int DESCRIPTORS = 1024;
    const auto option = [](int descriptor, int name) {
        int value = 0;
        socklen_t size = sizeof value;
        return getsockopt(descriptor, SOL_SOCKET, name, &value, &size) == 0 && value != 0;
    };
    for (int descriptor = 0; descriptor < DESCRIPTORS; ++descriptor) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        // The server's ends of accepted connections have the same local port as the listening
        // socket, so SO_ACCEPTCONN is needed to tell it from them.
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
            option(descriptor, SO_ACCEPTCONN)) {
            return option(descriptor, SO_REUSEADDR) || option(descriptor, SO_REUSEPORT);
        }
    }
    // Returning false here would let the test pass without having looked at any socket.
    throw std::runtime_error("nothing listens on the port");
}

/// Each stretch of the text that follows `open` and runs up to `close`.
std::vector<std::string> between(const std::string& text, const std::string& open, char close) {
    // For instance, "<b>1</b><b>2</b>" with open "<b>" and close '<' gives "1" and "2". If `close`
    // does not follow, the stretch runs to the end of the text. `open` must not be empty, as the
    // search would then never move on.
    std::vector<std::string> found;
    for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        found.push_back(text.substr(at, text.find(close, at) - at));
    }
    return found;
}

// Each test runs on an object of its own, so it starts with a fresh server and no scores. The
// helpers ask the current server for its root and its secret on every call, which keeps them right
// after a restart.
class LocalServerTest : public testing::Test {
protected:
    // emplace destroys the old server before it builds the new one, so two servers never hold the
    // same data folder at once.
    void restart() { server.emplace(data.path(), assets.path()); }
    void SetUp() override { restart(); }

    // The path must begin with a slash, as the root ends in the port number.
    HttpResponse visit(const std::string& path) {
        return fetch(client, get(server->root() + path));
    }

    HttpResponse submit(const std::string& body) {
        engine::HttpRequest request = post(server->root() + SCORE_POST, body);
        // Without the secret that this adds, the server answers a post with 403 before the form
        // matters.
        server->sign(request);
        return fetch(client, request);
    }

    /// The line that the server gives the game's posts to it.
    [[nodiscard]] std::string secretLine() const {
        // An empty post is signed just to see the header. post() sets none itself, so the first
        // one is the secret; had the server declined to sign, at(0) would throw.
        engine::HttpRequest request = post(server->root() + SCORE_POST, "");
        server->sign(request);
        return request.headers.at(0) + "\r\n";
    }

    /// A post of the score form as the game would send it by hand, with these headers besides.
    [[nodiscard]] std::string signedPost(const std::string& body,
                                         const std::string& headers = "") const {
        return rawPost(port(), body, secretLine() + headers);
    }

    /// Posts a game and returns the key of the reply.
    std::string play(int points, const std::string& key = "") {
        // The prefix includes the marks of success, so a refused post yields no match and at(0)
        // throws, which ends the test there and does not let it go on with an empty key.
        const std::string success =
            R"({"resultVo":{"completeYn":"Y","resultCd":"1","resultData":{"userKey":")";
        return between(submit(form(std::to_string(points), key)).body, success, '"').at(0);
    }

    [[nodiscard]] int port() const {
        const std::string root = server->root();
        return std::stoi(root.substr(root.rfind(':') + 1));
    }

    // Gives the points in the page's order and as it writes them, commas included. A page without
    // such marks, whatever its status, gives an empty list.
    std::vector<std::string> listedPoints() {
        return between(visit(SCORE_LIST).body, R"(class="points">)", '<');
    }

    // The folders are declared before the server, so they are destroyed after it and it never
    // outlives the files it works on.
    tests::TempFolder data;
    tests::TempFolder assets;
    // Optional so that a test can stop the server, or put another in its place, while the folders
    // stay.
    std::optional<desktop::LocalServer> server;
    platform::CurlTransport client;
};

TEST_F(LocalServerTest, AcceptsItsOwnKeysBackAndReplacesOthers) {
    const std::string key = play(100);

    EXPECT_EQ(key.size(), 32U);
    EXPECT_EQ(play(200, key), key);
    EXPECT_NE(play(300), key);
    // The key decodes to "' OR 1=1 --, which would match any row if it were pasted into SQL. A
    // reply of 32 new hex digits shows that it was taken as an unknown key and replaced.
    EXPECT_THAT(play(400, "%22%27%20OR%201%3D1%20--"),
                AllOf(testing::MatchesRegex("[0-9a-f]{32}"), Not(key)));
}

TEST_F(LocalServerTest, TheRegistrationPageRanksThatGameAndRecordsNothing) {
    const std::string key = play(12500);
    for (const int points : {700, 700, 0}) play(points, key);

    // A rank is one more than the number of better games. With 12500, 700, 700 and 0, both games
    // of 700 share rank 2, and 0 comes fourth because three are better.
    for (const auto& [points, rank] :
         {std::pair("12500", "Rank 1 of 4"), {"700", "Rank 2 of 4"}, {"0", "Rank 4 of 4"}}) {
        EXPECT_THAT(visit(REGISTRATION + form(points, key)).body, HasSubstr(rank));
    }
    EXPECT_THAT(between(visit(REGISTRATION + form("700", key)).body, R"(class="total">)", '<'),
                ElementsAre("700"));
    // A score that this player never made and a key that nobody has are both not found, while a
    // query without the fields is malformed.
    EXPECT_EQ(visit(REGISTRATION + form("999", key)).status, 404);
    EXPECT_EQ(visit(REGISTRATION + form("700", "stranger")).status, 404);
    EXPECT_EQ(visit(REGISTRATION).status, 400);
    // The visits above carried the same fields as a post, yet the list still holds just the four
    // games played.
    EXPECT_THAT(listedPoints(), ElementsAre("12,500", "700", "700", "0"));
}

TEST_F(LocalServerTest, ListsTheBestTwenty) {
    EXPECT_THAT(visit(SCORE_LIST).body, HasSubstr("No scores yet"));
    // 7 and 23 share no factor, so game * 7 % 23 takes each value from 0 to 22 once, in the mixed
    // order 0, 7, 14, 21, 5 and so on. The order of play therefore cannot pass for the ranking.
    for (int game = 0; game < 23; ++game) play(game * 7 % 23);

    std::vector<std::string> expected;
    // From 22 down to 3 makes twenty; 2, 1 and 0 fall off the list.
    for (int points = 22; points > 2; --points) expected.push_back(std::to_string(points));
    EXPECT_EQ(listedPoints(), expected);
}

TEST_F(LocalServerTest, KeepsScoresAndKeysPrivatelyAcrossARestart) {
    // Starting the server leaves no file behind; the list is made when there is a score to keep.
    EXPECT_TRUE(fs::is_empty(data.path()));
    const std::string key = play(300);
    restart();

    EXPECT_EQ(play(500, key), key);
    EXPECT_THAT(listedPoints(), ElementsAre("500", "300"));
    const fs::path file = data.path() / "scores.db";
    // Only the owner may read or write the list.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The player's key must not stand in the file as text, although the restarted server has just
    // recognised it.
    std::ifstream stored(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}).find(key), std::string::npos);
}

TEST_F(LocalServerTest, ListsPointsThatAToolWroteBeyondAGamesWhole) {
    play(700);
    // 4294967996 is 2^32 + 700. Cut down to 32 bits it would read as 700, the same as the game
    // before it, and the list would show 700 twice.
    tests::StoreLock(data.path() / "scores.db")
        .execute("INSERT INTO scores(player, points, played_at) VALUES('tool', 4294967996, 0)");
    EXPECT_THAT(listedPoints(), ElementsAre("4,294,967,996", "700"));
}

TEST_F(LocalServerTest, ListsWhatAListThatAnotherProgramPutInItsPlaceHolds) {
    play(300);
    const fs::path backup = data.path() / "backup.db";
    // The ScoreBook is a temporary, so it is gone at the end of this statement and the file is
    // closed before it is moved.
    desktop::ScoreBook(backup).record("", 900);
    // The move replaces the file under the running server. One that kept using the file it had
    // open would go on listing 300, and would write the game of 500 where nobody finds it.
    fs::rename(backup, data.path() / "scores.db");
    EXPECT_THAT(listedPoints(), ElementsAre("900"));
    play(500);
    EXPECT_THAT(listedPoints(), ElementsAre("900", "500"));
}

TEST_F(LocalServerTest, RefusesBadPostsAndStoresNothing) {
    // Each body has one thing wrong: no fields, no points, points with a letter behind them, one
    // more than a signed 32-bit number holds, a field given twice, another target, no userKey, or
    // too many bytes. The map runs them in the order of their text, so no case may depend on
    // another.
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
    // The same fields in the query of a GET must not count as a post.
    EXPECT_EQ(visit(std::string(SCORE_POST) + "?" + form("5")).status, 404);
    EXPECT_TRUE(listedPoints().empty());
}

TEST_F(LocalServerTest, SetsADamagedOrLinkedListAsideAndRefusesOneThatCannotServe) {
    const fs::path file = data.path() / "scores.db";
    const fs::path damaged = data.path() / "scores.db.damaged";
    // Another database of the player's, which must not gain the list's tables.
    const fs::path theirs = data.path() / "theirs.db";
    data.write("theirs.db", "");
    tests::StoreLock(theirs).execute("CREATE TABLE notes(text)");
    // Kept to compare at the end, after every case that could reach this database through a link
    // or a journal.
    const std::string theirBytes = tests::contentsOf(theirs);
    const fs::perms theirMode = fs::status(theirs).permissions();

    // One state of the data folder and the outcome expected of it. A null reason means that the
    // list is set aside and a new one begun; otherwise the server must refuse and log a line with
    // this text.
    struct Case {
        const char* what;
        std::function<void()> make;
        /// Why it cannot serve, if it is not set aside.
        const char* reason;
    };
    const auto madeBy = [&](std::string sql) {
        // The SQL is captured by value because the function returned here runs long after madeBy's
        // parameter is gone. The test's own variables outlive it and are captured by reference.
        return [&, sql] {
            // SQLite takes an empty file for a database with no tables, so the SQL starts from
            // nothing.
            data.write("scores.db", "");
            tests::StoreLock(file).execute(sql);
        };
    };
    // A list of the right shape with one score in it, so that in the cases built on it only the
    // side file stands in the way.
    constexpr const char* LIST =
        "CREATE TABLE scores(id INTEGER PRIMARY KEY, player TEXT, points INTEGER, played_at "
        "INTEGER); INSERT INTO scores(player, points, played_at) VALUES('me', 700, 0)";
    const std::vector<Case> cases{
        {"no database", [&] { data.write("scores.db", std::string(4096, 'x')); }, nullptr},
        {"a link to another database", [&] { fs::create_symlink(theirs, file); }, nullptr},
        {"a folder", [&] { fs::create_directory(file); }, "Is a directory"},
        // From a tool of the player's.
        {"a list of another shape",
         madeBy("CREATE TABLE scores(name text, points text); INSERT INTO scores VALUES('me', 7)"),
         "its points is TEXT"},
        {"a list whose rows have no number, which takes no score",
         madeBy("CREATE TABLE scores(id INTEGER PRIMARY KEY, player TEXT, points INTEGER, "
                "played_at INTEGER) WITHOUT ROWID"),
         "it is made WITHOUT ROWID"},
        {"a list whose rows are numbered outside its id, which it leaves empty",
         madeBy("CREATE TABLE scores(id INTEGER PRIMARY KEY DESC, player TEXT, points INTEGER, "
                "played_at INTEGER)"),
         "its id is not the number that SQLite gives each row"},
        {"a list without its last column",
         madeBy("CREATE TABLE scores(id INTEGER PRIMARY KEY, player TEXT, points INTEGER)"),
         "it has no column played_at"},
        {"a named pipe in the place of its journal",
         [&] {
             data.write("scores.db", "");
             // Opening a pipe to read normally waits until something opens it to write, so a
             // server that opened this before checking what it is could hang.
             mkfifo((file.string() + "-journal").c_str(), S_IRUSR | S_IWUSR);
         },
         "its side file scores.db-journal is a named pipe"},
        // SQLite would roll it back, and then delete the player's database.
        {"a journal that names another file to delete",
         [&] {
             // madeBy only returns a function, and the second pair of brackets runs it, so the
             // list exists before its side file is put beside it.
             madeBy(LIST)();
             data.write("scores.db-journal", tests::journalNaming(theirs));
         },
         "its side file scores.db-journal is not its own"},
        {"a second name of another database in the place of its journal",
         [&] {
             madeBy(LIST)();
             // A hard link is a second name for the same bytes, so anything written to this
             // journal would be written into the other database.
             fs::create_hard_link(theirs, file.string() + "-journal");
         },
         "its side file scores.db-journal is another file's as well"},
        {"another list's WAL beside a list in rollback mode",
         [&] {
             madeBy(LIST)();
             tests::putAnotherWalBeside(
                 file, "INSERT INTO scores(player, points, played_at) VALUES('other', 1, 0)");
         },
         "its side file scores.db-wal is not its own"}};
    for (const auto& [what, make, reason] : cases) {
        make();
        const bool setAside = reason == nullptr;
        // symlink_status looks at the entry itself and not at what a link leads to, which keeps
        // the linked case from being judged by its target.
        const bool folder = fs::is_directory(fs::symlink_status(file));
        const std::string before = folder ? "" : tests::contentsOf(file);
        // Made before the post, so that the errors it causes are among the recorded lines.
        const tests::RecordedErrors errors;
        const HttpResponse response = submit(form("5"));
        if (setAside) {
            EXPECT_EQ(response.status, 200) << what;
            // Only the new game is listed: the new list begins empty, and takes nothing from what
            // was set aside.
            EXPECT_THAT(listedPoints(), ElementsAre("5")) << what;
            // In the linked case the damaged name is itself a link, so the entry is asked about
            // and not the database behind it.
            EXPECT_TRUE(fs::exists(fs::symlink_status(damaged))) << what;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << what;
        } else {
            EXPECT_EQ(response.status, 500) << what;
            EXPECT_THAT(response.body, HasSubstr(R"("completeYn":"N")")) << what;
            const HttpResponse list = visit(SCORE_LIST);
            EXPECT_EQ(list.status, 500) << what;
            EXPECT_THAT(list.body, HasSubstr("cannot be read")) << what;
            EXPECT_THAT(errors.lines, Contains(AllOf(HasSubstr(file.string()), HasSubstr(reason))))
                << what;
            // Left as it was, for the tool's own use.
            EXPECT_EQ(fs::is_directory(fs::symlink_status(file)), folder) << what;
            if (!folder) {
                EXPECT_EQ(tests::contentsOf(file), before) << what;
            }
        }
        // Ends the server before its files are deleted, and gives the next case one that has not
        // yet met a list. remove_all deletes a link but not its target, and does not mind a name
        // that is absent.
        restart();
        for (const char* suffix : {"", "-journal", "-wal", ".damaged"}) {
            fs::remove_all(file.string() + suffix);
        }
    }
    // The mode matters as well as the bytes: the server keeps its own list private to the owner,
    // and setting that mode through a link would change the player's file.
    EXPECT_EQ(tests::contentsOf(theirs), theirBytes);
    EXPECT_EQ(fs::status(theirs).permissions(), theirMode);
}

/// The path by which the list is opened again, once it finds that it must no longer use the file.
TEST_F(LocalServerTest, RefusesASideFileThatTurnsBadWhileItRunsAndSaysWhyItOpenedTheListAgain) {
    // The first game makes the server open its list, so the side file turns up beside a list
    // already in use.
    play(300);
    const fs::path file = data.path() / "scores.db";
    const fs::path journal = file.string() + "-journal";
    // The text begins with a zero byte, so its length has to be given; without it the string would
    // end before its first character.
    const std::string theirBytes("\0their own", 10);
    fs::create_hard_link(data.write("theirs", theirBytes), journal);
    const tests::RecordedErrors errors;
    EXPECT_EQ(submit(form("5")).status, 500);
    EXPECT_THAT(errors.lines, Contains(HasSubstr("the score list is opened again, as its side file "
                                                 "scores.db-journal is another file's as well")));
    EXPECT_THAT(errors.lines,
                Contains(AllOf(HasSubstr("cannot open " + file.string()),
                               HasSubstr("scores.db-journal is another file's as well"))));
    EXPECT_TRUE(tests::contentsOf(journal) == theirBytes);

    // With the foreign name gone, the same server serves the list again without a restart, and the
    // refused game is not in it.
    fs::remove(journal);
    EXPECT_THAT(listedPoints(), ElementsAre("300"));
}

TEST_F(LocalServerTest, EveryPageRendersShowsNoKeyAndLinksToRealPages) {
    const std::string key = play(100);
    const std::string root = server->root();

    // The registration page is asked for with the key in its query, so the check below shows that
    // a page does not echo what it was sent.
    for (const std::string& url : {root, root + REGISTRATION + form("100", key), root + SCORE_LIST,
                                   root + BOARD, server->storePage() + "?id=com.ozzu.mmorvel"}) {
        SCOPED_TRACE(url);
        const HttpResponse response = fetch(client, get(url));
        EXPECT_EQ(response.status, 200);
        EXPECT_THAT(response.body, Not(HasSubstr(key)));
        // value() throws if the page could not be rendered, so a page that is served but cannot be
        // drawn fails too.
        const engine::Page page = render(url).value();
        EXPECT_EQ(page.image.pixels.front(), 0xFF120F2E);
        for (const auto& link : page.links) EXPECT_EQ(fetch(client, get(link.url)).status, 200);
    }
}

TEST_F(LocalServerTest, ServesTheGuidesPicturesAndNoOtherFile) {
    // Each picture gets a colour of its own, 0xFFFF0003 for item 3, so pixels of exactly that
    // colour can be traced back to one file.
    const auto colourOf = [](int item) { return 0xFFFF0000 + item; };
    for (int item = 1; item <= 12; ++item) {
        assets.write("b_item" + std::to_string(item) + "_2.png",
                     squarePicture(Format::Png, 130, colourOf(item)));
    }
    // A real file outside the assets folder, under a name that the result page uses for a picture.
    // write() returns its path, which the requests below try to reach.
    const std::string secret = data.write("icon.png", "secret");

    const engine::Page guide = render(server->root() + BOARD).value();

    for (int item = 1; item <= 11; ++item) {
        // Counting pixels of the exact colour proves that the picture was fetched and drawn, where
        // a look at the HTML would prove only that it is mentioned.
        EXPECT_GT(std::ranges::count(guide.image.pixels, colourOf(item)), 5000) << item;
    }
    // The twelfth picture does exist in the assets folder, so lying there is not enough to be
    // served. The %2F turn into slashes when the path is decoded, so a check made on the raw path
    // would miss the steps upwards.
    for (const std::string& name :
         {std::string("b_item12_2.png"), secret, "..%2F..%2F..%2F" + secret}) {
        EXPECT_EQ(visit("/pictures/" + name).status, 404) << name;
    }
}

TEST_F(LocalServerTest, TheGuideTellsTheItemsAsTheGameHasThem) {
    const std::string guide = visit(BOARD).body;

    std::vector<std::string> prices;
    for (const game::ItemFacts& facts : game::ITEM_FACTS) {
        EXPECT_THAT(guide, HasSubstr("<h3>" + std::string(facts.name) + "</h3>"));
        std::string price = std::to_string(facts.price);
        // Puts a comma before the last three digits, as in 1500 to 1,500. This holds for prices
        // from 1,000 to 999,999: a shorter one would gain a leading comma or throw, and a longer
        // one would need two.
        price.insert(price.size() - 3, ",");
        prices.push_back(price);
    }
    // Compares the whole list, so the guide must keep the order of ITEM_FACTS and show no other
    // price.
    EXPECT_EQ(between(guide, R"(class="price">)", '<'), prices);
    EXPECT_THAT(guide, HasSubstr("A third of her pace, for 6 seconds or until she next eats."));
    EXPECT_THAT(guide, HasSubstr("Stars and jewels pay twice, for 10 seconds."));
}

TEST_F(LocalServerTest, ListensOnOneAddressAloneAndStopsThoughAVisitorKeepsTalking) {
    sockaddr_in address{};
    const int visitor = socket(AF_INET, SOCK_STREAM, 0);
    const auto reaches = [&](in_addr_t host) {
        address = addressOf(host, port());
        return connect(visitor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    };
    EXPECT_FALSE(reaches(INADDR_LOOPBACK + 1));
    // Asserted, because the rest of the test talks over this connection.
    ASSERT_TRUE(reaches(INADDR_LOOPBACK));
    EXPECT_EQ(visit("/").status, 200);
    EXPECT_FALSE(canShare(INADDR_LOOPBACK, port()));
    EXPECT_FALSE(canShare(INADDR_ANY, port()));
    EXPECT_FALSE(asksToShare(port()));

    // A byte now and then would keep a time-out for each read from ever ending the visit.
    auto stopping = std::async(std::launch::async, [this] { server.reset(); });
    bool stopped = false;
    // Each turn waits up to a second and counts one, so the loop gives up after PATIENCE, or stops
    // as soon as the server is gone.
    for (auto waited = PATIENCE.zero(); !stopped && waited < PATIENCE; ++waited) {
        send(visitor, "G", 1, MSG_NOSIGNAL);
        stopped = stopping.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    }
    // Closed before the test ends, because the future of std::async waits in its destructor for
    // the task. If the server were still held by this visitor, the close gives it a chance to
    // finish.
    close(visitor);
    EXPECT_TRUE(stopped);
}

TEST_F(LocalServerTest, VisitorsWhoTrickleTheirRequestsHoldNobodyUp) {
    // Each keeps several connections open, sending a byte of a header now and then, and
    // reconnects whenever the server hangs up on it.
    constexpr int TRICKLERS = 6;
    // Both are declared before the threads that use them. The threads are joined when their vector
    // is destroyed, so these are still alive until then.
    std::atomic<bool> done = false;
    std::atomic<int> hungUp = 0;
    std::vector<std::jthread> tricklers;
    tricklers.reserve(TRICKLERS);
    for (int trickler = 0; trickler < TRICKLERS; ++trickler) {
        tricklers.emplace_back([&] {
            // The time limit ends the threads even if the test stops early and never sets `done`;
            // otherwise joining them would wait for ever.
            for (auto until = std::chrono::steady_clock::now() + 2 * PATIENCE;
                 !done && std::chrono::steady_clock::now() < until;) {
                Visitor visitor(port());
                visitor.say("GET / HTTP/1.1\r\n");
                // The header line never ends, so the request is never complete; say() turns false
                // once the server has hung up.
                while (!done && std::chrono::steady_clock::now() < until && visitor.say("X")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                if (!done) ++hungUp;
            }
        });
    }
    // Time for the tricklers to be connected and talking before the ordinary visitor arrives.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    EXPECT_EQ(submit(form("300")).status, 200);
    EXPECT_THAT(listedPoints(), ElementsAre("300"));
    // Nor can one of them talk for ever.
    for (auto waited = PATIENCE.zero(); hungUp == 0 && waited < PATIENCE; ++waited) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    done = true;
    EXPECT_GT(hungUp, 0);
}

TEST_F(LocalServerTest, RefusesPostsFromOtherSitesPages) {
    const auto posted = [this](const std::string& origin) {
        // Signed with the right secret, so that the Origin header alone decides the outcome.
        return Visitor(port()).status(signedPost(form("300"), origin));
    };

    EXPECT_EQ(posted("Origin: http://example.com\r\n"), 403);
    EXPECT_EQ(posted("Origin: null\r\n"), 403);
    // Begins with the server's own root, so a check of the first characters alone would let it
    // through.
    EXPECT_EQ(posted("Origin: " + server->root() + ".example.com\r\n"), 403);
    EXPECT_TRUE(listedPoints().empty());
    EXPECT_EQ(posted("Origin: " + server->root() + "\r\n"), 200);
    EXPECT_EQ(posted(""), 200);
    EXPECT_THAT(listedPoints(), ElementsAre("300", "300"));
}

TEST_F(LocalServerTest, RecordsOnlyPostsThatCarryThisRunsSecret) {
    const std::string key = play(500);
    const std::string earlier = secretLine();
    restart();
    const std::string right = secretLine();
    const std::string name(desktop::LoopbackServer::SECRET_HEADER);
    // The line reads name, colon, space, secret, CRLF. The secret starts two characters after the
    // name, and those two together with the CRLF make the four taken off the length.
    const std::string secret = right.substr(name.size() + 2, right.size() - name.size() - 4);
    std::string wrong = secret;
    // Changes the last character to one that surely differs, leaving the length and all the rest
    // right.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    EXPECT_NE(earlier, right);

    // Besides no secret and the last run's, these are near misses: one character changed, one
    // short, one too many, and none at all. The right secret given twice is refused as malformed.
    for (const auto& [headers, status] : std::vector<std::pair<std::string, int>>{
             {"", 403},
             {earlier, 403},
             {name + ": " + wrong + "\r\n", 403},
             {name + ": " + secret.substr(1) + "\r\n", 403},
             {name + ": " + secret + "0\r\n", 403},
             {name + ":\r\n", 403},
             {right + right, 400},
         }) {
        EXPECT_EQ(Visitor(port()).status(rawPost(port(), form("2147483647"), headers)), status)
            << headers;
    }
    // As many as would push every game of the player's out of the list, were they recorded.
    for (int post = 0; post < desktop::ScoreBook::BEST_KEPT + desktop::ScoreBook::LATEST_KEPT;
         ++post) {
        ASSERT_EQ(Visitor(port()).status(rawPost(port(), form("2147483647"), "")), 403);
    }
    // The player's own game can still be found, which it could not be if the flood had been
    // recorded and had pushed it out.
    EXPECT_EQ(visit(REGISTRATION + form("500", key)).status, 200);
    EXPECT_THAT(listedPoints(), ElementsAre("500"));
    EXPECT_EQ(Visitor(port()).status(rawPost(port(), form("700", key), right)), 200);
    EXPECT_THAT(listedPoints(), ElementsAre("700", "500"));
}

TEST_F(LocalServerTest, GivesItsSecretToPostsToItselfAlone) {
    const std::string root = server->root();
    // Takes the request by value, so each starts without headers and any that it has afterwards
    // came from sign().
    const auto signs = [this](engine::HttpRequest request) {
        server->sign(request);
        return !request.headers.empty();
    };

    EXPECT_TRUE(signs(post(root + SCORE_POST, form("5"))));
    EXPECT_FALSE(signs(get(root + SCORE_POST)));
    // Most of these contain the server's root but lead elsewhere. A digit after the port names
    // another port, what stands before an @ is only user information, https is another scheme, and
    // in the last the root is part of the query. The bare root is the server's own address, yet
    // not where scores are posted.
    for (const std::string& url :
         {root, root + "0" + SCORE_POST, root + "@rebound.example" + SCORE_POST,
          root + ".rebound.example" + SCORE_POST, "https" + root.substr(4) + SCORE_POST,
          "http://rebound.example/?" + root + SCORE_POST}) {
        EXPECT_FALSE(signs(post(url, form("5")))) << url;
    }
}

TEST_F(LocalServerTest, AnswersOnlyWellFormedRequests) {
    const std::string body = form("5");
    const std::string host = hostLine(port());
    // Stops after the secret, so that each case adds its own type, length and body. What is
    // refused is then refused for those and not for want of a secret.
    const std::string post =
        std::string("POST ") + SCORE_POST + " HTTP/1.1\r\n" + host + secretLine();
    const std::string formType = "Content-Type: application/x-www-form-urlencoded\r\n";
    // Either answer will do where the standard lets a server read leniently.
    const testing::Matcher<int> eitherWay = testing::AnyOf(200, 400);
    // A space in the request line where none belongs is refused, or redirected to the target
    // written out, as the standard lets a server do; libmicrohttpd 1.0 redirects.
    const testing::Matcher<int> refusedOrRedirected = testing::AnyOf(400, 301);
    // Where a case has one thing wrong, the rest is kept right: "lvl=1" is five bytes, so a
    // Content-Length of 5 fits it. The case of 431 never ends its head, so the server has to
    // answer on size alone. The last request is sound and is the only one that may leave a score.
    const std::vector<std::pair<std::string, testing::Matcher<int>>> statuses{
        {"GET / HTTP/1.1\r\n" + host + "\r\n", 200},
        {"GET /?lvl=0&&x=%41+b& HTTP/1.0\r\nA:\r\n\r\n", 200},
        {"DELETE / HTTP/1.1\r\n" + host + "\r\n", 405},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/2\r\n" + host + "\r\n", 400},
        {"GET  / HTTP/1.1\r\n" + host + "\r\n", testing::AnyOf(200, 400, 301)},
        {"GET / HTTP/1.1\r\n" + host + "No colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "A: b\r\n folded\r\n\r\n", eitherWay},
        {"GET /a b HTTP/1.1\r\n" + host + "\r\n", refusedOrRedirected},
        {"GET / HTTP/1.1\r\n" + host + "A: b\x01\r\n\r\n", 400},
        {"GET /?userKey=%4 HTTP/1.1\r\n" + host + "\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host +
             "A: " + std::string(desktop::LoopbackServer::MAX_HEAD_BYTES, 'a'),
         431},
        {post + formType + "\r\n" + body, 411},
        {post + formType + "Transfer-Encoding: chunked\r\n\r\n5\r\nlvl=1\r\n0\r\n\r\n", 411},
        {post + formType + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nlvl=1", 400},
        {post + formType + "Content-Length: -5\r\n\r\n", 400},
        {post + formType + "Content-Length: 99999999999999999999999\r\n\r\n", 413},
        // Refused before its body, which never comes.
        {post + formType + "Content-Length: 5000\r\n\r\n", 413},
        {post + "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\nlvl=1", 400},
        {std::string("POST ") + SCORE_POST + " HTTP/1.9\r\n" + secretLine() + formType +
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         400},
        {signedPost(body), 200},
    };
    for (const auto& [request, status] : statuses) {
        // A new connection for each request, as nothing sure can follow a malformed one on the
        // same stream.
        EXPECT_THAT(Visitor(port()).status(request), status) << request.substr(0, 80);
    }
    EXPECT_THAT(listedPoints(), ElementsAre("5"));
}

TEST_F(LocalServerTest, AnswersToItsOwnNameAloneAndToEachRequestInTurn) {
    const std::string own = std::to_string(port());
    const std::string host = hostLine(port());
    const std::string get = "GET / HTTP/1.1\r\n";
    const std::string page = get + host + "\r\n";
    const std::string head = "HEAD / HTTP/1.1\r\n" + host + "\r\n";
    const testing::Matcher<int> eitherWay = testing::AnyOf(200, 400);
    struct Case {
        std::vector<std::string> requests;  ///< Sent at once.
        testing::Matcher<std::vector<int>> statuses;
    };
    // The foreign names are refused with 421, whether they stand in the Host header or in an
    // absolute target. A name given twice, or missing where it is required, is 400. The own
    // address without its port, or with a 1 put before the port, counts as foreign.
    const std::vector<Case> cases{
        // Only HTTP/1.0 may leave out the name; the library reads any later 1.x as 1.1.
        {{"GET / HTTP/1.0\r\n\r\n"}, ElementsAre(200)},
        {{get + "\r\n"}, ElementsAre(400)},
        {{"GET / HTTP/1.2\r\n\r\n"}, ElementsAre(400)},
        {{"GET / HTTP/1.9\r\n\r\n"}, ElementsAre(400)},
        {{get + host + host + "\r\n"}, ElementsAre(400)},
        {{get + host + "host: localhost:" + own + "\r\n\r\n"}, ElementsAre(400)},
        {{get + "Host: LocalHost:" + own + "\r\n\r\n"}, ElementsAre(200)},
        {{get + "Host: rebound.example:" + own + "\r\n\r\n"}, ElementsAre(421)},
        {{get + "Host: 127.0.0.1\r\n\r\n"}, ElementsAre(421)},
        {{get + "Host: 127.0.0.1:1" + own + "\r\n\r\n"}, ElementsAre(421)},
        {{"GET / HTTP/1.0\r\nHost: rebound.example\r\n\r\n"}, ElementsAre(421)},
        {{"GET http://127.0.0.1:" + own + "/ HTTP/1.1\r\n" + host + "\r\n"}, ElementsAre(200)},
        {{"GET http://localhost:" + own + BOARD + " HTTP/1.1\r\n" + host + "\r\n"},
         ElementsAre(200)},
        {{"GET http://rebound.example/ HTTP/1.1\r\n" + host + "\r\n"}, ElementsAre(421)},
        {{get + "Host: 127.0.0.1:" + own + "\n\n"}, ElementsAre(eitherWay)},
        // Were there a body after either head, the reply after it would not be read as one.
        {{head, page}, ElementsAre(200, 200)},
        {{"HEAD / HTTP/1.1\r\nHost: rebound.example\r\n\r\n", page}, ElementsAre(421, 200)},
        {{"GET /nowhere HTTP/1.1\r\n" + host + "\r\n", signedPost(form("5")), page},
         ElementsAre(404, 200, 200)},
    };
    for (const auto& [requests, statuses] : cases) {
        Visitor visitor(port());
        std::string all;
        for (const std::string& request : requests) all += request;
        // All requests go out in one write, so the server has to find where each ends and answer
        // them in order.
        visitor.say(all);
        std::vector<int> heard;
        for (const std::string& request : requests) {
            // A reply does not say whether it answers a HEAD, so the request has to tell the
            // reader not to wait for a body.
            heard.push_back(visitor.nextStatus(request.starts_with("HEAD ")));
        }
        EXPECT_THAT(heard, statuses) << requests.front().substr(0, 80);
    }

    // HEAD has the head of GET, but for the date.
    const auto undated = [](std::string reply) {
        // Cuts from the CRLF before the header to the CRLF that ends it; the search starts two
        // further on, to step over the first. The clock may tick between two replies, so their
        // dates need not agree.
        const std::size_t date = reply.find("\r\nDate: ");
        if (date != std::string::npos) reply.erase(date, reply.find("\r\n", date + 2) - date);
        return reply;
    };
    Visitor asker(port());
    asker.say(head + page);
    const std::string headReply = undated(asker.reply(true));
    const std::string pageReply = undated(asker.reply());
    EXPECT_THAT(headReply, AllOf(StartsWith("HTTP/1.1 200 OK\r\n"), HasSubstr("Content-Length: ")));
    // The page's reply must begin with exactly the bytes of the HEAD's, announced length included,
    // before its body follows.
    EXPECT_EQ(pageReply.substr(0, headReply.size()), headReply);
}

TEST_F(LocalServerTest, ItsOwnPageOpensAtOnceAndASlowVisitorIsServedBesideAFlood) {
    constexpr int IDLE = 300;
    constexpr auto STREAM_PAUSE = std::chrono::milliseconds(5);
    const auto connected = [this] {
        // The system may make a connection wait for room in the queue, but it does not refuse one.
        return std::make_unique<Visitor>(port());
    };
    std::vector<std::unique_ptr<Visitor>> idle;
    for (int visitor = 0; visitor < IDLE; ++visitor) idle.push_back(connected());
    std::atomic<bool> done = false;
    std::jthread stream([&] {
        // The thread keeps every connection it opens until it ends, so unfinished visits pile up,
        // at most about 200 a second.
        std::vector<std::unique_ptr<Visitor>> opened;
        while (!done) {
            opened.push_back(connected());
            opened.back()->say("GET / HTTP/1.1\r\n");
            std::this_thread::sleep_for(STREAM_PAUSE);
        }
    });

    // It takes a second over its request, which is a fifth of its time.
    Visitor slow(port());
    const std::string request = "GET / HTTP/1.1\r\n" + hostLine(port()) + "\r\n";
    for (const char letter : request) {
        slow.say({&letter, 1});
        // The division is in whole milliseconds. With a port of five digits the request has 41
        // characters, which makes 24 ms for each and a little under a second in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000) / request.size());
    }
    const auto asked = std::chrono::steady_clock::now();
    const HttpResponse page = visit("/");
    const auto took = std::chrono::steady_clock::now() - asked;
    // Read only after the page has been timed, so the wait for the slow visitor does not count as
    // part of `took`.
    EXPECT_EQ(slow.nextStatus(), 200);
    done = true;

    // Stopping the stream comes first, so that its thread can be joined however these checks turn
    // out.
    EXPECT_EQ(page.status, 200);
    // It waited for nobody's time to run out.
    EXPECT_LT(took, desktop::LoopbackServer::VISIT_TIME);
}

TEST_F(LocalServerTest, HoldsMoreThanAThousandVisitorsAtOnceUnderTheUsualLimitOfOpenFiles) {
    // Many systems let a program open 1024 files unless it asks for more.
    constexpr rlim_t USUAL_LIMIT = 1024;
    // Each visit takes two of this process's descriptors, one at either end.
    constexpr int VISITORS = 1100;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Two descriptors for each visit, both in this process, are more than this system would allow,
    // so the test cannot be run here.
    if (limit.rlim_max < 2 * desktop::LoopbackServer::MAX_VISITS) {
        GTEST_SKIP() << "the system lets a program open no more than " << limit.rlim_max
                     << " files";
    }
    const rlimit before = limit;
    limit.rlim_cur = USUAL_LIMIT;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // The new server starts under the low limit. 1100 visitors take 2200 descriptors and the test
    // raises nothing itself, so it can succeed only if the server has lifted the limit for the
    // process.
    restart();

    std::vector<std::unique_ptr<Visitor>> visitors;
    for (int visitor = 0; visitor < VISITORS; ++visitor) {
        visitors.push_back(std::make_unique<Visitor>(port()));
    }
    const std::string request = "GET / HTTP/1.1\r\n" + hostLine(port()) + "\r\n";
    // Asked twice on each connection, so that none can have been hung up on to make room.
    constexpr int ROUNDS = 2;
    int served = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // Everyone asks before anyone's answer is read, so that all the connections are in use at
        // the same time.
        for (const auto& visitor : visitors) visitor->say(request);
        for (const auto& visitor : visitors) served += visitor->nextStatus() == 200;
    }
    // The limit belongs to the whole process, so it is put back for the tests that follow, once
    // the visitors and the server have given up their descriptors.
    visitors.clear();
    server.reset();
    setrlimit(RLIMIT_NOFILE, &before);

    EXPECT_EQ(served, ROUNDS * VISITORS);
}

TEST_F(LocalServerTest, TakesARequestInPiecesAndAnswersAnExpectation) {
    const std::string body = form("5");
    const std::string request = signedPost(body, "Expect: 100-continue\r\n");
    Visitor visitor(port());

    // Sends the head alone, a letter at a time, and holds the body back until the server has asked
    // for it.
    for (const char letter : request.substr(0, request.size() - body.size())) {
        visitor.say({&letter, 1});
    }
    const std::string proceed = "HTTP/1.1 100 Continue\r\n\r\n";
    // Hears just the 25 bytes of the interim answer; any byte read beyond them would be missing
    // from the final reply below.
    EXPECT_EQ(visitor.hear(proceed.size()), proceed);
    for (const char letter : body) visitor.say({&letter, 1});
    EXPECT_THAT(visitor.reply(),
                AllOf(StartsWith("HTTP/1.1 200 OK\r\n"), HasSubstr(R"("completeYn":"Y")")));
}

TEST_F(LocalServerTest, AFloodOfPostsKeepsOnlyTheBestAndTheLatestGames) {
    using desktop::ScoreBook;
    // Played before the flood, so it is not among the latest and only its points can keep it.
    play(1'000'000);
    // As many further games as may be kept in all, with points from 0 to 99. Together with the one
    // before and the one after, that is two too many, so some have to go.
    for (int game = 0; game < ScoreBook::BEST_KEPT + ScoreBook::LATEST_KEPT; ++game) {
        ASSERT_EQ(Visitor(port()).status(signedPost(form(std::to_string(game % 100)))), 200);
    }
    // The lowest score there is, so only being the latest can keep it; the page below would not be
    // found otherwise.
    const std::string key = play(0);

    const std::string page = visit(REGISTRATION + form("0", key)).body;
    const std::string rank = between(page, R"(class="rank">Rank )", '<').at(0);
    // In "1 of 1,234" the count starts four characters after the start of " of ". Its commas must
    // go, as stoi would stop at the first and read 1.
    std::string count = rank.substr(rank.find(" of ") + 4);
    std::erase(count, ',');
    // A game can be among the best and the latest at once, so the number kept may be less than the
    // sum of the two but not less than the best alone.
    EXPECT_LE(std::stoi(count), ScoreBook::BEST_KEPT + ScoreBook::LATEST_KEPT);
    EXPECT_GE(std::stoi(count), ScoreBook::BEST_KEPT);
    EXPECT_EQ(listedPoints().at(0), "1,000,000");
}

TEST_F(LocalServerTest, OnlyARealRecordIsCelebrated) {
    // The heading and the picture of a game's result.
    const auto resultOf = [this](int points) {
        // The game is played while the address is being built, so it is already recorded when its
        // page is asked for. Each has no key, and so a player of its own.
        const std::string page =
            visit(REGISTRATION + form(std::to_string(points), play(points))).body;
        const std::vector<std::string> pictures = between(page, R"(<img src="/pictures/)", '"');
        return between(page, "<h1>", '<').at(0) + " " + pictures.at(0);
    };

    // The first game on an empty list ranks first, but with no points it is not celebrated.
    EXPECT_EQ(resultOf(0), "Your score icon.png");
    EXPECT_EQ(resultOf(500), "Top score! levelclear_5.png");
    // Lower than the 500 before it, so it is no record, although it is this new player's best.
    EXPECT_EQ(resultOf(200), "Your score icon.png");
    EXPECT_EQ(resultOf(900), "Top score! levelclear_5.png");
}

TEST(LoopbackServer, DecodesQueriesAndFormsStrictly) {
    // It answers with what it has read: the path, then a line for each field.
    const desktop::LoopbackServer server([](const desktop::WebRequest& request) {
        std::string read = request.path;
        for (const auto& [name, value] : request.fields) read += "\n" + name + "=" + value;
        return desktop::WebReply{desktop::HttpStatus::Ok, "text/plain", read};
    });
    const std::string root = server.root();
    const int port = std::stoi(root.substr(root.rfind(':') + 1));
    const auto get = [&](const std::string& target) {
        return "GET " + target + " HTTP/1.1\r\n" + hostLine(port) + "\r\n";
    };
    // The server demands its secret for a post even with a plain handler, so the form cases carry
    // it.
    const std::string secret =
        std::string(desktop::LoopbackServer::SECRET_HEADER) + ": " + server.secret() + "\r\n";
    // This answer comes from the server itself: the handler above only ever replies with 200.
    const std::pair<int, std::string> refused{400, "Refused.\n"};
    const auto read = [](const std::string& what) { return std::pair(200, what); };
    // A plus is a space in a query or a form but stays a plus in a path. Text is decoded once, so
    // %2541 gives %41 and not A. An empty field between two & is dropped, a name without = has an
    // empty value, and only the first = divides, so c=d=e is c with d=e. The long expected text is
    // split after \x10 because the 2 that follows would be read as part of the escape.
    const std::vector<std::pair<std::string, std::pair<int, std::string>>> cases{
        {get("/?a=b+c&d=%2B"), read("/\na=b c\nd=+")},
        {get("/a+b%2Fc?x=%41"), read("/a+b/c\nx=A")},
        {get("/?%4a=%4A%25&&b&c=d=e"), read("/\nJ=J%\nb=\nc=d=e")},
        {get("/?x=%2541"), read("/\nx=%41")},
        // Each digit in either place, and each letter in either case.
        {get("/?x=%01%23%45%67%89%ab%cd%ef%AB%CD%EF&y=%10%32%54%76%98%ba%dc%fe%BA%DC%FE"),
         read("/\nx=\x01#Eg\x89\xab\xcd\xef\xab\xcd\xef\ny=\x10"
              "2Tv\x98\xba\xdc\xfe\xba\xdc\xfe")},
        {get("/?x=%zz"), refused},
        {get("/?x=%4"), refused},
        {get("/?x=%"), refused},
        {get("/?x=%4g"), refused},
        {get("/%zz"), refused},
        {rawPost(port, "a=b+c&x=%41", secret), read(std::string(SCORE_POST) + "\na=b c\nx=A")},
        {rawPost(port, "x=%4", secret), refused},
        {rawPost(port, "x=%zz&y=1", secret), refused},
    };
    for (const auto& [request, answer] : cases) {
        Visitor visitor(port);
        visitor.say(request);
        const std::string reply = visitor.reply();
        // Asserted, because an empty reply would make the parsing below throw.
        ASSERT_THAT(reply, StartsWith("HTTP/1.1 ")) << request;
        EXPECT_EQ(
            std::pair(std::stoi(reply.substr(9, 3)), reply.substr(reply.find("\r\n\r\n") + 4)),
            answer)
            << request;
    }
}

TEST(Html, EscapesWhatFillsATemplateAndNeverExpandsIt) {
    using desktop::Html;

    // The value holds the template's own mark, {{a}}, which must come out as plain text. Filling
    // it in again would put the value inside itself.
    EXPECT_EQ(Html::fill("<p>{{a}}</p>", {{"a", Html("<b c=\"'&\">{{a}}")}}).markup(),
              "<p>&lt;b c=&quot;&#39;&amp;&quot;&gt;{{a}}</p>");
}

}  // namespace
}  // namespace online
