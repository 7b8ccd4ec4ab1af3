// Prints the name of every file that morvel-art writes from a source folder, one a line. The build
// runs it while it is being set up, so that each of those files is an output of the art step and a
// deleted one is drawn again.

#include <iostream>
#include <stdexcept>

#include "tools/art/Catalogue.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: morvel-art-list SOURCE_FOLDER\n";
        return 2;
    }
    try {
        for (const art::Product& product : art::readCatalogue(argv[1])) {
            std::cout << product.file << '\n';
            if (product.isSheet) std::cout << art::frameListOf(product.file).string() << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "morvel-art-list: " << error.what() << '\n';
        return 1;
    }
}
