// The app in a real window: chess-app --gallery under a private Xvfb display, driven by a
// script, its pictures saved with --screenshot and kept in build/artifacts/. Also the same
// script headless, and a failing script's exit code.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testing/picture.h"
#include "testing/process.h"

namespace {

namespace fs = std::filesystem;
using chess::testing::LoadPicture;
using chess::testing::Near;
using chess::testing::Picture;
using chess::testing::ReadAll;
using chess::testing::Spawn;
using chess::testing::SpawnLogged;
using chess::testing::WaitFor;
using chess::testing::Xvfb;

const fs::path kApp = fs::path(CHESS_BINARY_DIR) / "bin" / "chess-app";
const fs::path kArtifacts = fs::path(CHESS_BINARY_DIR) / "artifacts";
// The app's environment in these tests: SDL's software renderer (the same pictures on every
// machine, no GPU driver), no sound device, and in sanitizer builds the leak report limited to
// our own code (the X and D-Bus client libraries keep some memory for the process).
const std::vector<std::string> kAppEnv = {
    "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIODRIVER=dummy",
    "LSAN_OPTIONS=suppressions=" +
        (fs::path(CHESS_SOURCE_DIR) / "platform/ui/tests/lsan_suppressions.txt").string()};

int RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env,
           const fs::path& log) {
    std::vector<std::string> all{kApp.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> fullEnv = kAppEnv;
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    const pid_t pid = SpawnLogged(all, fullEnv, log);
    if (pid < 0)
        return -2;
    return WaitFor(pid, 90);
}

fs::path WriteScript(const std::string& name, const std::string& text) {
    fs::create_directories(kArtifacts);
    const fs::path file = kArtifacts / name;
    std::ofstream(file) << text;
    return file;
}

// Distinct colours (a blank or single-colour picture has one or two).
size_t ColourCount(const Picture& p) {
    std::set<unsigned> colours;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        colours.insert(static_cast<unsigned>(p.rgb[i]) << 16 |
                       static_cast<unsigned>(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
    return colours.size();
}

// Taps the button twice, turns the toggle off, sets the slider, types into the field.
const char* kGalleryScript = R"(# gallery under a script
wait-visible Gallery/Column/Controls
# the last kind, as the board builds a piece: root, background image, frame image inside
wait-visible Pieces/Row6/Dragon/Pair/Black/Background/Frame 1
wait-visible Pieces/Row0/Pawn/Pair/White/Background/Frame 1
# the last of the 13 languages
wait-visible Languages/es/Dragon 1
tap Button
tap Button
tap Toggle
drag 10 888 150 888
tap TextField
type Hello عالم नमस्ते
key Return
wait 0.2
screenshot SHOT
quit
)";

std::string WithShot(const fs::path& shot) {
    std::string script = kGalleryScript;
    script.replace(script.find("SHOT"), 4, shot.string());
    return script;
}

TEST(GalleryWindowTest, ScriptedGalleryInARealWindowIsDrawnAndSaved) {
    ASSERT_TRUE(fs::exists(kApp)) << "build chess-app first: " << kApp;
    Xvfb xvfb("800x1100x24");
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    const fs::path first = kArtifacts / "gallery.png";
    const fs::path after = kArtifacts / "gallery_after_script.png";
    fs::remove(first);
    fs::remove(after);
    const fs::path script = WriteScript("gallery_script.txt", WithShot(after));
    const fs::path log = kArtifacts / "gallery_window.log";
    const int code =
        RunApp({"--gallery", "--script", script.string(), "--screenshot", first.string()},
               {"DISPLAY=" + xvfb.Display()}, log);
    const std::string output = ReadAll(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("Screenshot saved: " + first.string()), std::string::npos) << output;
    EXPECT_EQ(output.find("Image not found"), std::string::npos) << output;

    const Picture settled = LoadPicture(first);
    const Picture scripted = LoadPicture(after);
    ASSERT_EQ(settled.width, 540);
    ASSERT_EQ(settled.height, 960);
    ASSERT_EQ(scripted.width, 540);
    // Not blank: the gallery has pieces, text in many scripts and controls.
    EXPECT_GT(ColourCount(settled), 500u);
    // The screen's own background around the title, and the button's colour under its label.
    EXPECT_TRUE(Near(settled.At(5, 5), 0xf2efe8));
    const Picture* pictures[] = {&settled, &scripted};
    for (const Picture* p : pictures) {
        const SDL_Color button = p->At(15, 830);
        EXPECT_TRUE(Near(button, 0x3d6ea8))
            << int(button.r) << "," << int(button.g) << "," << int(button.b);
    }
    // The script changed the picture: the toggle's checkmark went off, the slider moved.
    EXPECT_TRUE(Near(settled.At(200, 843), 0x2e8b57));
    EXPECT_TRUE(Near(scripted.At(200, 843), 0xdddddd));
}

// Real input: the X server resizes the window to 1.5 times its size, and its mouse and
// keyboard (xdotool) press the button and type into the field where they now are; the script
// waits for what they do.
TEST(GalleryWindowTest, ResizedWindowTakesMouseAndKeyboardWhereItsControlsAre) {
    ASSERT_TRUE(fs::exists(kApp)) << "build chess-app first: " << kApp;
    Xvfb xvfb("1000x1600x24");
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    const fs::path shot = kArtifacts / "gallery_real_input.png";
    fs::remove(shot);
    const fs::path script = WriteScript(
        "gallery_input_script.txt", "wait-text Taps 1\nwait-text TextField/Label abc\nscreenshot " +
                                        shot.string() + "\nquit\n");
    const fs::path log = kArtifacts / "gallery_input.log";
    std::vector<std::string> all{kApp.string(), "--gallery", "--script", script.string()};
    const std::string display = "DISPLAY=" + xvfb.Display();
    std::vector<std::string> env = kAppEnv;
    env.push_back(display);
    const pid_t app = SpawnLogged(all, env, log);
    ASSERT_GT(app, 0);
    // Each step waits for the window to be there; the window is the app's only one.
    const std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "^Chess$", "windowmove",
         "%1", "0", "0", "windowsize", "%1", "810", "1440"},
        // The button's middle (85, 843) and the field's (380, 888), 1.5 times as far out.
        {"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "^Chess$", "mousemove",
         "--window", "%1", "127", "1264", "click", "1"},
        {"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--name", "^Chess$", "mousemove",
         "--window", "%1", "570", "1332", "click", "1"},
        {"/usr/bin/xdotool", "type", "--delay", "20", "abc"},
        {"/usr/bin/xdotool", "key", "Return"},
    };
    for (const auto& step : steps) {
        const pid_t tool = Spawn(step, {display});
        ASSERT_GT(tool, 0);
        EXPECT_EQ(WaitFor(tool, 30), 0) << step[1];
    }
    const int code = WaitFor(app, 60);
    const std::string output = ReadAll(log);
    ASSERT_EQ(code, 0) << output;
    const Picture picture = LoadPicture(shot);
    ASSERT_EQ(picture.width, 810) << output;
    EXPECT_EQ(picture.height, 1440);
    EXPECT_TRUE(Near(picture.At(22, 1245), 0x3d6ea8));  // the button, drawn 1.5 times as large
}

TEST(GalleryWindowTest, HeadlessRunsTheSameScriptWithoutAWindow) {
    ASSERT_TRUE(fs::exists(kApp)) << "build chess-app first: " << kApp;
    const fs::path shot = kArtifacts / "headless_shot.png";
    fs::remove(shot);
    const fs::path script = WriteScript("gallery_headless_script.txt", WithShot(shot));
    const fs::path log = kArtifacts / "gallery_headless.log";
    // No display at all: batch mode must not need one.
    const int code =
        RunApp({"--gallery", "--headless", "--script", script.string()}, {"DISPLAY="}, log);
    const std::string output = ReadAll(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("Screenshot skipped in batch mode"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(shot));

    const fs::path failing = WriteScript("gallery_failing_script.txt", "tap NoSuchNode\nquit\n");
    EXPECT_EQ(RunApp({"--gallery", "--headless", "--script", failing.string()},
                     {"SDL_AUDIODRIVER=dummy"}, log),
              1);
    EXPECT_NE(ReadAll(log).find("Script failed: line 1: no visible node NoSuchNode"),
              std::string::npos);
    const fs::path broken = WriteScript("gallery_broken_script.txt", "jump 3\n");
    EXPECT_EQ(RunApp({"--gallery", "--headless", "--script", broken.string()}, {}, log), 1);
    EXPECT_NE(ReadAll(log).find("Script error: line 1: unknown command jump 3"), std::string::npos);
}

}  // namespace
