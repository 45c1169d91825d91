#include <cstdio>

int main() {
    std::puts("Music Box");
    return 0;
}
