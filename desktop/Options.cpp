/*
 * Turns the command line and the environment into one Options, with the window's size and the
 * three addresses checked as they are read. readOptions ties each option to a field of a local
 * Options, and CLI11 fills the fields in while it parses. The callbacks for the window and the
 * addresses throw CLI::ValidationError on a bad value, which leaves readOptions as a
 * std::runtime_error. The default data folder is worked out after the parse, so a missing home
 * folder matters only to a player who named no folder.
 */
#include "desktop/Options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <regex>

#include "Classes/MorvelApplication.h"
#include "desktop/server/FormCoding.h"
#include "platform/net/Transfer.h"

namespace desktop {
namespace {

constexpr int SMALLEST_SIDE = 100;
constexpr int LARGEST_SIDE = 8192;

// XDG_DATA_HOME counts only if it is absolute; unset, empty or relative, it gives way to HOME,
// which need only be non-empty.
std::filesystem::path defaultDataDir() {
    const auto folderIn = [](const char* variable) {
        const char* value = std::getenv(variable);
        // An unset variable comes as a null pointer, from which no path may be made. As an empty
        // path it fails both tests below.
        return std::filesystem::path(value != nullptr ? value : "");
    };
    if (const auto data = folderIn("XDG_DATA_HOME"); data.is_absolute()) return data / "morvel";
    if (const auto home = folderIn("HOME"); !home.empty()) return home / ".local/share/morvel";
    throw std::runtime_error("there is no home folder to save the game in; give --data-dir");
}

engine::Size windowSizeOf(const std::string& text) {
    std::smatch sides;
    // The whole text must match, and at most five digits a side keep std::stoi within range.
    if (std::regex_match(text, sides, std::regex(R"((\d{1,5})x(\d{1,5}))"))) {
        const int width = std::stoi(sides[1]);
        const int height = std::stoi(sides[2]);
        // Testing the smaller side against the lower bound and the larger against the upper covers
        // both sides: 640x1136 passes, 99x500 fails on the 99 and 640x9000 on the 9000.
        if (std::min(width, height) >= SMALLEST_SIDE && std::max(width, height) <= LARGEST_SIDE) {
            return engine::sizeOf(width, height);
        }
    }
    throw CLI::ValidationError("--window", "expected WxH, each from 100 to 8192, as in 640x1136");
}

/// The game appends paths and queries to an address, so it can have no query and no final "/".
/// curl judges the rest of its form, as a transfer will read it; and a percent sign that begins no
/// escape, which curl would send as it is for a server to refuse, is refused here.
void addAddressOption(CLI::App& parser, const std::string& flag, const std::string& variable,
                      std::string& address, const std::string& help) {
    // The callback runs during the parse, when the strings given to this function may be gone, so
    // it keeps its own copy in source. The address is held by reference and has to live until the
    // parse is over.
    const auto take = [&address,
                       source = flag + " (or " + variable + ")"](const std::string& text) {
        const std::regex form(R"(https?://([\w.-]+|\[[\da-f:.]+\])(:(\d{1,5}))?(/[^\s?#]*)?)",
                              std::regex::icase);
        constexpr std::size_t LONGEST = 2000;
        constexpr int LAST_PORT = 65535;
        std::smatch parts;
        // The length is tested first, so the regex never runs on an overlong text.
        const bool wellFormed = text.size() <= LONGEST && std::regex_match(text, parts, form) &&
                                form::decoded(text, false) && platform::curlParses(text);
        // Digits that name no port, such as 0 or 99999, would fail only at the first request.
        const auto portNamed = [&parts] {
            // The third group is the digits after the colon, 8080 in localhost:8080. It is
            // unmatched if no port is given, which is allowed.
            if (!parts[3].matched) return true;
            const int port = std::stoi(parts[3].str());
            return port >= 1 && port <= LAST_PORT;
        };
        // The groups are filled by a successful match, so the port may be looked at only after
        // wellFormed has proved true.
        if (!wellFormed || !portNamed()) {
            throw CLI::ValidationError(source,
                                       "expected a well-formed http or https address without "
                                       "a user, a query or a fragment, and any port in it from "
                                       "1 to " +
                                           std::to_string(LAST_PORT));
        }
        // Drops all slashes at the end, so a path of /scores// becomes /scores. The scheme before
        // it ensures that a character other than a slash is found.
        address = text.substr(0, text.find_last_not_of('/') + 1);
    };
    // The variable is read if the flag is absent, and its value passes the same checks; hence the
    // error names both.
    parser.add_option_function<std::string>(flag, take, help)->type_name("URL")->envname(variable);
}

}  // namespace

std::optional<Options> readOptions(std::span<char*> arguments) {
    Options options;
    CLI::App parser("Morvel: steer a snake through a night garden by laying arrow tiles.",
                    "morvel");
    parser.set_version_flag("--version", "morvel " MORVEL_VERSION);
    parser
        .add_option("--data-dir", options.dataDir,
                    "Where progress and scores are kept (default: $XDG_DATA_HOME/morvel)")
        ->type_name("DIR");
    // The empty description keeps the check's own label out of the help, where the type name
    // already stands.
    parser.add_option("--assets", options.assetDir, "A folder searched before the built assets")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory.description(""));
    parser
        .add_option_function<std::string>(
            "--window", [&](const std::string& text) { options.window = windowSizeOf(text); },
            "The window's size (default: as large as fits)")
        ->type_name("WxH");
    parser.add_flag("--verbose", options.verbose, "Write the game's log to stderr");
    addAddressOption(parser, "--score-server", game::SCORE_SERVER_ROOT, options.scoreServer,
                     "The score server (default: a local one)");
    addAddressOption(parser, "--board-server", game::BOARD_SERVER_ROOT, options.boardServer,
                     "The server of the board page (default: a local one)");
    addAddressOption(parser, "--store-page", game::STORE_PAGE_ROOT, options.storePage,
                     "The store page of the full version (default: a local one)");

    try {
        parser.parse(static_cast<int>(arguments.size()), arguments.data());
    } catch (const CLI::Success& request) {
        // Help and version arrive as exceptions too; exit prints their text. Real errors are not
        // caught here and go on to the caller.
        parser.exit(request);
        return std::nullopt;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return options;
}

}  // namespace desktop
