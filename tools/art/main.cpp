// Draws the game's pictures and sprite sheets from the SVG sources; see assets/art/README.md.

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "tools/art/Ledger.h"
#include "tools/art/Library.h"
#include "tools/art/Sheet.h"
#include "tools/art/Text.h"

namespace art {
namespace {

namespace fs = std::filesystem;

/// What all products of one run share.
struct Studio {
    Library library;
    fs::path outputFolder;
    Ledger lastRun;
    /// A hash of this program, since a changed program may draw anything differently.
    std::size_t version;
};

/// Runs a step of making a picture, and names the picture if the step fails.
auto naming(const Picture& picture, const auto& step) {
    try {
        return step();
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(picture.name + " (" + picture.source + "): " + error.what());
    }
}

/// Brings one file up to date and returns its entry for the ledger.
std::size_t produce(const Product& product, const Studio& studio) {
    std::vector<std::string> svgs;
    std::string inputs = std::to_string(studio.version) + studio.library.sharedText();
    for (const Picture& picture : product.pictures) {
        svgs.push_back(naming(picture, [&] { return studio.library.svgOf(picture); }));
        inputs += picture.name + svgs.back();
    }
    const std::size_t hash = std::hash<std::string>{}(inputs);
    const fs::path path = studio.outputFolder / product.file;
    const auto entry = studio.lastRun.find(product.file);
    const bool isThere = fs::exists(path) && (!product.isSheet || fs::exists(frameListOf(path)));
    if (isThere && entry != studio.lastRun.end() && entry->second == hash) {
        // The build system goes by dates.
        fs::last_write_time(path, fs::file_time_type::clock::now());
        return hash;
    }

    std::vector<Frame> frames;
    for (std::size_t i = 0; i < svgs.size(); ++i) {
        const Picture& picture = product.pictures[i];
        const fs::path source = studio.library.folder() / picture.source;
        frames.push_back(
            {picture.name, naming(picture, [&] { return Bitmap::render(svgs[i], source); })});
    }
    if (product.isSheet) {
        saveSheet(frames, path);
    } else {
        frames.front().bitmap.save(path);
    }
    return hash;
}

Ledger produceAll(std::vector<Product> products, const Studio& studio) {
    // The big sheets go first, so that no core is left finishing one alone.
    std::ranges::stable_sort(products, std::greater(),
                             [](const Product& product) { return product.pictures.size(); });
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        Ledger done;
        for (std::size_t i = next++; i < products.size(); i = next++) {
            done[products[i].file] = produce(products[i], studio);
        }
        return done;
    };
    std::vector<std::future<Ledger>> workers(std::max(1U, std::thread::hardware_concurrency()));
    for (auto& worker : workers) worker = std::async(std::launch::async, work);
    Ledger ledger;
    for (auto& worker : workers) ledger.merge(worker.get());
    return ledger;
}

void run(const fs::path& sourceFolder, const fs::path& outputFolder, const fs::path& ledgerPath) {
    const Studio studio{Library(fs::canonical(sourceFolder)), outputFolder, takeLedger(ledgerPath),
                        std::hash<std::string>{}(readFile("/proc/self/exe"))};
    fs::create_directories(outputFolder);
    saveLedger(produceAll(readCatalogue(sourceFolder), studio), ledgerPath);
}

}  // namespace
}  // namespace art

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: morvel-art SOURCE_FOLDER OUTPUT_FOLDER LEDGER_FILE\n";
        return 2;
    }
    try {
        art::run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "morvel-art: " << error.what() << '\n';
        return 1;
    }
}
