#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: chess-cli [--help]\n"
    "The rules engine and the AI on the command line.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
