#include <cstdio>
#include <cstdlib>
#include <exception>

#include "desktop/Options.h"
#include "desktop/Program.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    try {
        const auto options = desktop::readOptions({argv, static_cast<std::size_t>(argc)});
        if (!options) return EXIT_SUCCESS;
        if (options->verbose) {
            engine::setLogSink([](engine::LogLevel, const std::string& line) {
                std::fprintf(stderr, "%s\n", line.c_str());
            });
        }
        desktop::Program program(*options);
        return program.run() ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvel: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
