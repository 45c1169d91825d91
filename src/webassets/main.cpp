/*
 * Passes the command line and standard streams to runWebAssets().
 */
#include <iostream>

#include "webassets/WebAssets.h"

int main(int argc, char** argv) {
    return mb::runWebAssets(argc, argv, std::cout, std::cerr);
}
