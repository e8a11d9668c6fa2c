#include "cli.h"
#include "qt_settings_store.h"

#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // LoadMod and the install share their work out over a few threads. One heap for them all keeps
    // what one thread freed at hand for the next; a heap per thread would hold on to each one's.
    mallopt(M_ARENA_MAX, 2);
#endif
    zarn::QtSettingsStore settings;
    return zarn::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, settings);
}
