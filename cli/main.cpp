#include "cli.h"
#include "qt_settings_store.h"

#include <iostream>

int main(int argc, char** argv) {
    zarn::QtSettingsStore settings;
    return zarn::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, settings);
}
