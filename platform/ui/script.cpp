/*
 * Turns script text into a list of commands and plays them against the Ui, one scheduler step at a
 * time. ParseScript checks the words and numbers of the whole text first, so a malformed line
 * stops the script before anything runs. ScriptRunner then keeps an index into the list: a
 * finished command moves it on, while a command that still waits leaves it alone and is entered
 * again on the next step. Node names are looked up when a command runs, so a script can name nodes
 * that do not exist yet.
 */
#include "platform/ui/script.h"

#include <charconv>
#include <cmath>

#include "platform/log/log.h"

namespace chess::ui {

namespace {

constexpr double kDefaultVisibleTimeout = 10;
// Moves a scripted drag is made of, so scroll views see a motion and not a jump.
constexpr int kDragSteps = 8;

// Splits at runs of spaces and tabs, so a blank line gives no words. The words are views into the
// line, which RestAfter relies on to find their place in it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be a finite number: "12px" stops early and is refused, "+3" is refused
// because from_chars takes no plus sign, and "inf" parses but fails the finite check.
std::optional<float> Number(std::string_view word) {
    float value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// What follows a word of the line (a view into it), after one separator.
std::string_view RestAfter(std::string_view line, std::string_view word) {
    // Pointer arithmetic gives the word's offset, so the word must be a view into this very line.
    // Only one separator is dropped, which keeps further spaces as text: for "type  hi" with two
    // spaces, the offset goes from 4 to 5 and the rest is " hi". For "type" alone the rest is
    // empty.
    size_t at = static_cast<size_t>(word.data() - line.data()) + word.size();
    if (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return line.substr(std::min(at, line.size()));
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(std::string_view source, std::string* error) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    size_t start = 0;
    // The last line has no newline after it, so the start is then set one past the size to end the
    // loop. In "a\nb", of size 3, the start goes 0, 2, 4. A text that ends in a newline yields one
    // more empty line, which is skipped.
    while (start <= source.size()) {
        const size_t end = source.find('\n', start);
        std::string_view line = source.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? source.size() + 1 : end + 1;
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the script as written.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto words = Words(line);
        if (words.empty() || words[0].front() == '#')
            continue;
        ScriptCommand c;
        c.line = lineNumber;
        const std::string_view name = words[0];
        // Fills in the error, when the caller wants one, and gives the nullopt that ParseScript
        // returns; commands parsed so far are dropped with it.
        const auto fail = [&](const std::string& reason) {
            if (error)
                *error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        };
        // Every remaining word must be a number.
        const auto numbers = [&](size_t from) {
            std::vector<float> out;
            for (size_t i = from; i < words.size(); ++i) {
                auto n = Number(words[i]);
                if (!n)
                    return std::optional<std::vector<float>>{};
                out.push_back(*n);
            }
            return std::optional<std::vector<float>>{out};
        };
        // The word count tells the two forms of tap apart: "tap Play" names a node and "tap 10 20"
        // is a point. A node name with a space in it would count as two words and fail as numbers.
        if (name == "tap" && words.size() == 2) {
            c.kind = ScriptCommand::Kind::Tap;
            c.argument = words[1];
        } else if (name == "tap" && words.size() == 3) {
            auto n = numbers(1);
            if (!n)
                return fail("tap needs a node or two numbers");
            c.kind = ScriptCommand::Kind::TapAt;
            c.numbers = *n;
        } else if (name == "drag") {
            auto n = numbers(1);
            if (!n || n->size() != 4)
                return fail("drag needs four numbers");
            c.kind = ScriptCommand::Kind::Drag;
            c.numbers = *n;
        } else if (name == "wheel") {
            // A wrong word count is turned into a missing number, so one message covers both
            // mistakes.
            auto n = words.size() == 3 ? Number(words[2]) : std::nullopt;
            if (!n)
                return fail("wheel needs a node and a number");
            c.kind = ScriptCommand::Kind::Wheel;
            c.argument = words[1];
            c.numbers = {*n};
        } else if (name == "type") {
            c.kind = ScriptCommand::Kind::Type;
            c.argument = RestAfter(line, words[0]);
        } else if (name == "key" && words.size() == 2) {
            c.kind = ScriptCommand::Kind::Press;
            if (words[1] == "Return")
                c.key = Key::Return;
            else if (words[1] == "Backspace")
                c.key = Key::Backspace;
            else if (words[1] == "Escape")
                c.key = Key::Escape;
            else if (words[1] == "Tab")
                c.key = Key::Tab;
            else
                return fail("unknown key " + std::string(words[1]));
        } else if (name == "wait" && words.size() == 2) {
            auto n = Number(words[1]);
            if (!n || *n < 0)
                return fail("wait needs seconds");
            c.kind = ScriptCommand::Kind::Wait;
            c.numbers = {*n};
        } else if (name == "wait-visible" && (words.size() == 2 || words.size() == 3)) {
            c.kind = ScriptCommand::Kind::WaitVisible;
            c.argument = words[1];
            // Step reads the time limit from the first number for both kinds of node wait, so the
            // default has to be stored here even when the line gives none.
            c.numbers = {static_cast<float>(kDefaultVisibleTimeout)};
            if (words.size() == 3) {
                auto n = Number(words[2]);
                if (!n || *n < 0)
                    return fail("wait-visible needs seconds");
                c.numbers = {*n};
            }
        } else if (name == "wait-text" && words.size() >= 3) {
            c.kind = ScriptCommand::Kind::WaitText;
            c.argument = words[1];
            // Taken from the line and not from the words, so the spaces inside the expected text
            // survive.
            c.text = std::string(RestAfter(line, words[1]));
            c.numbers = {static_cast<float>(kDefaultVisibleTimeout)};
        } else if (name == "screenshot" && words.size() >= 2) {
            c.kind = ScriptCommand::Kind::Screenshot;
            c.argument = RestAfter(line, words[0]);
        } else if (name == "quit" && words.size() <= 2) {
            c.kind = ScriptCommand::Kind::Quit;
            c.numbers = {0};
            if (words.size() == 2) {
                auto n = Number(words[1]);
                if (!n)
                    return fail("quit needs an exit code");
                c.numbers = {*n};
            }
        } else {
            // A known command with the wrong number of words also ends here, such as "wait"
            // without seconds, so the message quotes the whole line.
            return fail("unknown command " + std::string(line));
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

// Tries the strictest reading first. With Play nested in a panel of the scene Menu, "Play/Label"
// matches neither from the root nor from Menu, so the first node named Play is searched for at any
// depth and Label is looked up under it.
Node* FindForScript(Ui& ui, std::string_view name) {
    if (Node* n = ui.Root().Find(name))
        return n;
    for (size_t i = 0; i < ui.Root().ChildCount(); ++i)
        if (Node* n = ui.Root().Child(i).Find(name))
            return n;
    // The first node named like the path's first part, then the rest of the path under it.
    const size_t slash = name.find('/');
    // Without a slash the substring runs to the end, so the whole name is searched for. Only the
    // first node found is tried for the rest of the path.
    Node* first = ui.Root().FindDeep(name.substr(0, slash));
    if (first == nullptr || slash == std::string_view::npos)
        return first;
    return first->Find(name.substr(slash + 1));
}

ScriptRunner::ScriptRunner(Ui& ui, Scheduler& scheduler, std::vector<ScriptCommand> commands,
                           Hooks hooks)
    : ui_(ui), scheduler_(scheduler), commands_(std::move(commands)), hooks_(std::move(hooks)) {
    // The routine calls back into this object, which is why the destructor stops it and the runner
    // cannot be copied.
    routine_ = scheduler_.Start(0, [this] { return Step(); });
}

// Only reports the failure and asks the app to quit. The caller must still return nullopt from
// Step, otherwise the failed command would run again.
void ScriptRunner::Fail(const ScriptCommand& command, const std::string& reason) {
    log::Debug("Script failed: line " + std::to_string(command.line) + ": " + reason);
    if (hooks_.quit)
        hooks_.quit(1);
}

// The returned value is the delay in seconds before the next call, with 0 meaning the next frame,
// and nullopt ends the routine. Returning before the index moves on repeats the same command.
std::optional<double> ScriptRunner::Step() {
    if (next_ >= commands_.size()) {
        log::Debug("Script done");
        return std::nullopt;
    }
    const ScriptCommand& c = commands_[next_];
    const auto shown = [this](const std::string& name) {
        // Shown means active with all ancestors and not faded out completely. A node that lies off
        // the screen or under another one still counts.
        Node* n = FindForScript(ui_, name);
        return n != nullptr && n->IsActiveInHierarchy() && n->OpacityInHierarchy() > 0 ? n
                                                                                       : nullptr;
    };
    double wait = 0;  // the next command runs at the next frame
    switch (c.kind) {
        case ScriptCommand::Kind::Tap: {
            Node* n = shown(c.argument);
            if (n == nullptr) {
                Fail(c, "no visible node " + c.argument);
                return std::nullopt;
            }
            // WorldRect lays the graph out first when something changed, so the point fits changes
            // made earlier in the same frame.
            ui_.Tap(n->WorldRect().Center());
            break;
        }
        case ScriptCommand::Kind::TapAt:
            ui_.Tap(ui_.ScreenToWorld({c.numbers[0], c.numbers[1]}));
            break;
        case ScriptCommand::Kind::Drag: {
            const Vec2 from = ui_.ScreenToWorld({c.numbers[0], c.numbers[1]});
            const Vec2 to = ui_.ScreenToWorld({c.numbers[2], c.numbers[3]});
            ui_.PointerDown(from);
            // The steps run from 1 to 8 so that the last move lands on the release point: a drag
            // from 0 to 80 moves to 10, 20 and so on up to 80. The whole drag happens within one
            // step of the script.
            for (int i = 1; i <= kDragSteps; ++i)
                ui_.PointerMove(from + (to - from) * (static_cast<float>(i) / kDragSteps));
            ui_.PointerUp(to);
            break;
        }
        case ScriptCommand::Kind::Wheel: {
            Node* n = shown(c.argument);
            if (n == nullptr) {
                Fail(c, "no visible node " + c.argument);
                return std::nullopt;
            }
            ui_.Wheel(n->WorldRect().Center(), c.numbers[0]);
            break;
        }
        case ScriptCommand::Kind::Type:
            ui_.TextEntered(c.argument);
            break;
        case ScriptCommand::Kind::Press:
            ui_.KeyPressed(c.key);
            break;
        case ScriptCommand::Kind::Wait:
            // A wait counts from the moment its command starts. The scheduler times the next
            // step from when this one was due, which lags behind after frames of waiting for a
            // node, so the rest of the wait is measured here.
            if (waitingSince_ < 0)
                waitingSince_ = scheduler_.Now();
            // For "wait 2" begun at 10.0, a call at 11.5 asks for another 0.5 seconds, and a call
            // at 12.1 has nothing left and goes on.
            if (const double left = waitingSince_ + c.numbers[0] - scheduler_.Now(); left > 0)
                return left;
            // Every wait that succeeds must clear the mark, or the next one would count from this
            // one's start.
            waitingSince_ = -1;
            break;
        case ScriptCommand::Kind::WaitVisible:
            if (shown(c.argument) == nullptr) {
                if (waitingSince_ < 0)
                    waitingSince_ = scheduler_.Now();
                // The node is looked for before the time is checked, so one that appears late but
                // is there at this look still passes. A limit of 0 allows a second look, since no
                // time has passed at the first.
                if (scheduler_.Now() - waitingSince_ > c.numbers[0]) {
                    Fail(c, "node " + c.argument + " not shown in time");
                    return std::nullopt;
                }
                return 0.0;  // look again next frame
            }
            waitingSince_ = -1;
            break;
        case ScriptCommand::Kind::WaitText: {
            Node* n = shown(c.argument);
            // The text must match in full, and it is compared as displayed, after string-table
            // lookup and arguments. A missing or hidden node is waited for as well.
            if (n == nullptr || n->DisplayedText() != c.text) {
                if (waitingSince_ < 0)
                    waitingSince_ = scheduler_.Now();
                if (scheduler_.Now() - waitingSince_ > c.numbers[0]) {
                    Fail(c, "node " + c.argument + " did not show " + c.text +
                                (n == nullptr ? std::string(" (not shown)")
                                              : " (it shows \"" + n->DisplayedText() + "\")"));
                    return std::nullopt;
                }
                return 0.0;
            }
            waitingSince_ = -1;
            break;
        }
        case ScriptCommand::Kind::Screenshot:
            if (hooks_.screenshot)
                hooks_.screenshot(c.argument);
            break;
        case ScriptCommand::Kind::Quit:
            ++next_;
            if (hooks_.quit)
                hooks_.quit(static_cast<int>(c.numbers[0]));
            // Ends the routine whether or not a quit hook is set, so commands after quit do not
            // run.
            return std::nullopt;
    }
    ++next_;
    return wait;
}

}  // namespace chess::ui
