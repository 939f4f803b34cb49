#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: chess-app [--help]\n"
    "The game: the menu and the match in a portrait window.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
