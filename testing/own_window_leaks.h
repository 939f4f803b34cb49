#pragma once
// For a test program that opens windows itself rather than through a chess-app child (which
// reads platform/ui/tests/lsan_suppressions.txt): the memory the D-Bus, X and fontconfig client
// libraries keep for the life of the process is not reported as a leak. Included by exactly one
// file of such a program; the hook only matters in the sanitizer build.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libfontconfig.so\n";
}
