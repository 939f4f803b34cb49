#pragma once
// The automation language of the end-to-end tests: one command a line, run one after the other
// on the main thread, a frame apart, through the same input paths as a person's taps.
//
//   tap NAME                 tap the middle of a node (a path "Menu/Play" or a node name)
//   tap X Y                  tap a point of the window, in pixels
//   drag X1 Y1 X2 Y2         press, move and release, in pixels
//   wheel NAME NOTCHES       turn the wheel over a node (positive scrolls up)
//   type TEXT                type the rest of the line into the field being edited
//   key NAME                 Return, Backspace, Escape or Tab
//   wait SECONDS             let the app run
//   wait-visible NAME [S]    wait until the node is shown (at most S seconds, 10 by default)
//   wait-text NAME TEXT      wait until the node's label shows TEXT (at most 10 seconds)
//   screenshot PATH          save the window's picture as PNG
//   quit [CODE]              end the app (exit code 0 by default)
//
// Blank lines and lines starting with '#' are skipped. A tap on a node that is not shown, or a
// wait that times out, fails the script: "Script failed: line N: <reason>", exit code 1.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/schedule/scheduler.h"
#include "platform/ui/ui.h"

namespace chess::ui {

struct ScriptCommand {
    enum class Kind {
        Tap,
        TapAt,
        Drag,
        Wheel,
        Type,
        Press,
        Wait,
        WaitVisible,
        WaitText,
        Screenshot,
        Quit
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string argument;  // node name, text or path
    std::string text;      // the text wait-text waits for
    std::vector<float> numbers;
    Key key = Key::Return;
};

// The commands of a script, or nullopt with `error` set to "line N: <reason>".
std::optional<std::vector<ScriptCommand>> ParseScript(std::string_view source, std::string* error);

// The node a script means by a name: a path from the root or from the current scene's root,
// else the first node named like the path's first part and the rest of the path under it;
// nullptr when there is none.
Node* FindForScript(Ui& ui, std::string_view name);

class ScriptRunner {
  public:
    struct Hooks {
        std::function<void(const std::filesystem::path&)> screenshot;  // taken at the next frame
        std::function<void(int exitCode)> quit;
    };

    ScriptRunner(Ui& ui, Scheduler& scheduler, std::vector<ScriptCommand> commands, Hooks hooks);
    ~ScriptRunner() { routine_.Stop(); }
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    bool Finished() const { return !routine_.IsRunning(); }

  private:
    std::optional<double> Step();
    void Fail(const ScriptCommand& command, const std::string& reason);

    Ui& ui_;
    Scheduler& scheduler_;
    std::vector<ScriptCommand> commands_;
    Hooks hooks_;
    size_t next_ = 0;
    double waitingSince_ = -1;  // when the current wait began
    RoutineHandle routine_;
};

}  // namespace chess::ui
