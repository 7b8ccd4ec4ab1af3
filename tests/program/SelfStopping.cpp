// A program that opens nothing and stops itself as soon as it runs, so that a test reads what it
// was started with only once its loader has closed every file that it opened. Built without
// sanitizers, whose runtimes read files of their own as a program starts.

#include <signal.h>
#include <unistd.h>

int main() {
    raise(SIGSTOP);
    for (;;) pause();
}
