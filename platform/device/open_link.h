#pragma once
// Opens an external link (store page, community chat) with the desktop's opener program. The
// opener is started directly with an argument vector, never through a shell, and only for
// http and https links, so a link from a setting or a table cannot become a command.
//
// Usage:
//   LinkOpener opener;                                   // "xdg-open" from PATH
//   opener.Open(settings.communityLink);                 // returns at once
//   LinkOpener test("/tmp/fake-opener");                 // tests: any program path

#include <string>
#include <string_view>
#include <vector>

namespace chess {

// An http:// or https:// link with a host and no spaces or control characters.
bool IsOpenableLink(std::string_view link);

// The argument vector the opener is started with: { opener, link }.
std::vector<std::string> LinkOpenerArguments(const std::string& opener, std::string_view link);

class LinkOpener {
  public:
    explicit LinkOpener(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

    // Starts the opener in the background (it is not waited for). Answers false and logs
    // "Link refused: <link>" for a link IsOpenableLink rejects, or "Could not open link" when
    // the opener cannot be started.
    bool Open(std::string_view link) const;

  private:
    std::string opener_;
};

}  // namespace chess
