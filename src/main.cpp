// The musicbox executable: reads the options, picks the backend they ask for and launches the
// app on it.

#include <iostream>

#include "launch/Backends.h"
#include "launch/CommandLine.h"
#include "launch/Launch.h"

int main(int argc, char** argv) {
    mb::CommandLine options;
    if (auto stop = mb::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *stop;
    const auto backend = mb::makeBackend(options, std::cerr);
    return mb::launch(options, *backend, std::cout, std::cerr);
}
