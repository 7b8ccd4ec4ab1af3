// morvel-page: lays out and paints one web page, for the game.
//
// The game starts it for each page, with a socket as its standard input and with limits on its time
// and memory, then fetches the page and its parts for it. It confines itself before it reads a byte
// of them. To report a page that cannot be shown, it just ends.

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/net/ProcessStart.h"
#include "platform/page/Confinement.h"
#include "platform/page/Layout.h"

int main() {
    platform::beginProcess();
    // The game enforces the time limit, so this process must not outlive it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An arena for each of the libraries' threads would use up the address space allowed.
    mallopt(M_ARENA_MAX, 1);

    try {
        platform::page::prepareToLayOut();
        platform::page::confine();
        platform::PageChannel game(STDIN_FILENO);
        const platform::PageOrder order = game.receiveOrder();
        platform::page::Parts parts(game);
        game.sendPage(platform::page::layOutPage(order, parts));
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvel-page, which only the game should start: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
