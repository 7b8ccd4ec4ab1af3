/*
 * Starts the game, runs it until the player leaves, and turns the outcome into an exit code. Bad
 * options are reported on stderr alone, while a failure after that is also shown in a window.
 * Options are read before anything else of the game is made, since both the log and the failure
 * window depend on them.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "desktop/FailureWindow.h"
#include "desktop/Options.h"
#include "desktop/Program.h"
#include "engine/Log.h"
#include "platform/net/ProcessStart.h"

namespace {

int failure(const std::exception& error) {
    std::fprintf(stderr, "morvel: %s\n", error.what());
    return EXIT_FAILURE;
}

/// "cannot do this" becomes "Cannot do this."
std::string sentenceOf(std::string text) {
    if (!text.empty()) text.front() = static_cast<char>(std::toupper(text.front()));
    return text + ".";
}

}  // namespace

int main(int argc, char** argv) {
    platform::beginProcess();
    std::optional<desktop::Options> options;
    try {
        options = desktop::readOptions({argv, static_cast<std::size_t>(argc)});
    } catch (const std::exception& error) {
        // Whoever gives options reads the terminal.
        return failure(error);
    }
    if (!options) return EXIT_SUCCESS;
    // The sink is set before the Program is made, so that the log covers its start as well.
    if (options->verbose) {
        engine::setLogSink([](engine::LogLevel, const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    auto reached = desktop::Failure::AtStart;
    try {
        desktop::Program program(*options);
        // Reached only if the constructor did not throw; it decides which title the failure window
        // bears.
        reached = desktop::Failure::InPlay;
        return program.run() ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        // A player who started the game from the desktop sees no terminal.
        const int code = failure(error);
        // The program has been destroyed by now, its window and its hold on the data folder with
        // it, so the two windows never stand side by side.
        desktop::showFailure(sentenceOf(error.what()), *options, reached);
        return code;
    }
}
