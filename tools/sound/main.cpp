// Turns one score into a sound file: looping music if the file is an .mp3, otherwise an effect.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "tools/sound/Encoding.h"
#include "tools/sound/Mixdown.h"
#include "tools/sound/ScoreReader.h"

namespace {

using namespace sound;
using std::filesystem::path;

std::vector<SourceLine> readLines(const path& file) {
    std::ifstream text(file);
    return SourceLine::readAll(text, file.string());
}

/// An interrupted build must not leave half a file that looks up to date.
void writeWhole(const path& file, const Bytes& bytes) {
    const path draft = file.string() + ".part";
    std::ofstream out(draft, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::filesystem::rename(draft, file);
}

void synthesise(const path& instruments, const path& scoreFile, const path& output) {
    const Score score =
        ScoreReader::read(readLines(scoreFile), readOrchestra(readLines(instruments)));
    try {
        const bool isMusic = output.extension() == ".mp3";
        writeWhole(output, isMusic ? encodeMp3(mixMusic(score)) : encodeWav(mixEffect(score)));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(scoreFile.string() + ": " + error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 4) throw std::runtime_error("usage: morvel_synth INSTRUMENTS SCORE OUTPUT");
        synthesise(argv[1], argv[2], argv[3]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
