#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: chess-backend [--help]\n"
    "The game backend: accounts, saved data, friends, matchmaking, lobbies, match servers.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
