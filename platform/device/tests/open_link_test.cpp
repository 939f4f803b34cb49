/*
 * Exercises link opening from the filter to a real child process: which links pass, what the
 * started program receives, and what is logged on failure. A small shell script stands in for the
 * desktop's opener and records its arguments in a file the test waits for.
 */
#include "platform/device/open_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log/log.h"

namespace chess {
namespace {

namespace fs = std::filesystem;

TEST(OpenLinkTest, OnlyPlainWebLinksAreOpened) {
    for (const char* good :
         {"https://example.org/chat", "http://example.org", "https://example.org/a?b=c&d=$(e);f"})
        EXPECT_TRUE(IsOpenableLink(good)) << good;
    for (const char* bad :
         {"", "file:///etc/passwd", "-https://x", "https://", "https:///x", "javascript:alert(1)",
          "https://a b", "https://a\nb", "ftp://x", "--help"})
        EXPECT_FALSE(IsOpenableLink(bad)) << bad;
}

TEST(OpenLinkTest, TheOpenerGetsTheLinkAsItsOnlyArgument) {
    // Building the vector does not filter: the space stays inside one argument, and refusing such
    // a link is left to Open.
    EXPECT_EQ(LinkOpenerArguments("xdg-open", "https://example.org/x y"),
              (std::vector<std::string>{"xdg-open", "https://example.org/x y"}));

    // A fake opener that writes its arguments, one a line, to a file.
    const fs::path folder = fs::temp_directory_path() / ("open-link-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path opener = folder / "fake-opener";
    const fs::path output = folder / "arguments";
    // The script writes to "partial" and renames it when done, so once "arguments" exists its
    // content is complete.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\"; done > "
                          << (folder / "partial").string() << "\nmv "
                          << (folder / "partial").string() << " " << output.string() << "\n";
    fs::permissions(opener, fs::perms::owner_all);

    // Full of shell syntax but without a literal space, which the filter would refuse; a shell
    // evaluating it would create "pwned" in the working directory.
    const std::string link = "https://example.org/a?b=c&d=$(touch${IFS}pwned);e`id`|x>y";
    ASSERT_TRUE(LinkOpener(opener.string()).Open(link));
    // Open returns without waiting for the opener, so poll for its output, for 5000 sleeps of 1 ms
    // at most.
    for (int i = 0; i < 5000 && !fs::exists(output); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), opener.string() + "\n" + link + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
    fs::remove_all(folder);
}

TEST(OpenLinkTest, RefusedLinksAndMissingOpenersAreLogged) {
    log::LogCapture capture;
    // The program named here is an ordinary one, so the refusal comes from the link; the next case
    // has a good link and fails at exec.
    EXPECT_FALSE(LinkOpener("/bin/true").Open("file:///etc/passwd"));
    EXPECT_TRUE(capture.Contains("Link refused: file:///etc/passwd"));
    EXPECT_FALSE(LinkOpener("/no/such/opener").Open("https://example.org"));
    EXPECT_TRUE(capture.Contains("Could not open link"));
}

}  // namespace
}  // namespace chess
