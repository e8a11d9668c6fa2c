#include "cli/cli.h"
#include "qt/qt_settings_store.h"

#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // LoadMod and the install share their work out over up to 16 threads. Half as many heaps keep
    // the memory that the threads free at hand for each other, where a heap for each one would hold
    // on to its own; fewer heaps would have the threads wait on each other.
    mallopt(M_ARENA_MAX, 8);
#endif
    zarn::QtSettingsStore settings;
    return zarn::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, settings);
}
