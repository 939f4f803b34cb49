#include "platform/audio/sound_player.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/audio/vibration.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(CHESS_SOURCE_DIR) / "assets/sounds";

class SoundPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

std::vector<std::string> ShippedClips() {
    std::vector<std::string> clips(std::begin(kSoundMoves), std::end(kSoundMoves));
    clips.insert(clips.end(), std::begin(kSoundCaptures), std::end(kSoundCaptures));
    for (const char* clip : {kSoundMatchStart, kSoundMatchEnd, kSoundButton, kSoundPanelSlide,
                             kSoundTabChange, kSoundDrawOffer, kSoundNewPiece, kSoundAmountChange})
        clips.push_back(clip);
    return clips;
}

TEST_F(SoundPlayerTest, EveryShippedClipLoadsAndPlays) {
    SoundPlayer sound(kSounds);
    ASSERT_TRUE(sound.HasDevice());
    log::LogCapture capture;
    for (const std::string& clip : ShippedClips()) {
        SCOPED_TRACE(clip);
        EXPECT_TRUE(sound.Load(clip));
        EXPECT_GT(sound.Duration(clip), 0.02);
        EXPECT_LT(sound.Duration(clip), 2.0);
        EXPECT_TRUE(sound.Play(clip));
    }
    EXPECT_TRUE(capture.Lines().empty());
    // Every file in the folder is one of the named clips (nothing shipped goes unused).
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds))
        files += entry.path().extension() == ".wav";
    EXPECT_EQ(files, ShippedClips().size());
}

// With the scheduler the device is open only while clips play: it closes half a second after
// the last one ends (by the scheduler's clock) and opens again for the next, clips kept.
TEST_F(SoundPlayerTest, TheDeviceIsOpenOnlyWhileClipsPlay) {
    ManualClock clock;
    Scheduler scheduler(clock);
    SoundPlayer sound(kSounds);
    ASSERT_TRUE(sound.HasDevice());
    EXPECT_TRUE(sound.IsDeviceOpen());
    sound.CloseDeviceWhenQuiet(scheduler);
    scheduler.AdvanceBy(clock, 0.6);
    EXPECT_FALSE(sound.IsDeviceOpen());

    ASSERT_TRUE(sound.Play(kSoundButton));
    EXPECT_TRUE(sound.IsDeviceOpen());
    const double clip = sound.Duration(kSoundButton);
    ASSERT_GT(clip, 0);
    // A second clip started during the first keeps the device open until it has ended too.
    scheduler.AdvanceBy(clock, clip / 2);
    ASSERT_TRUE(sound.Play(kSoundMatchEnd));
    const double longer = sound.Duration(kSoundMatchEnd);
    scheduler.AdvanceBy(clock, longer + 0.4);
    EXPECT_TRUE(sound.IsDeviceOpen());
    scheduler.AdvanceBy(clock, 0.2);
    EXPECT_FALSE(sound.IsDeviceOpen());

    // Opened again, with the clip still loaded and the volume kept.
    sound.SetVolume(0.5f);
    ASSERT_TRUE(sound.Play(kSoundButton));
    EXPECT_TRUE(sound.IsDeviceOpen());
    EXPECT_DOUBLE_EQ(sound.Duration(kSoundButton), clip);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME / 2);
    scheduler.AdvanceBy(clock, clip + 0.6);
    EXPECT_FALSE(sound.IsDeviceOpen());
}

TEST_F(SoundPlayerTest, VolumeIsClampedAndKept) {
    SoundPlayer sound(kSounds);
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& [given, kept] : cases) {
        sound.SetVolume(given);
        EXPECT_FLOAT_EQ(sound.Volume(), kept) << given;
    }
    // The mixer's channels (the average over all of them) follow, for a clip playing already
    // as for later ones.
    sound.SetVolume(0.25f);
    ASSERT_TRUE(sound.Play(kSoundMatchEnd));
    EXPECT_EQ(Mix_Volume(-1, -1), 32);
    sound.SetVolume(0.75f);
    EXPECT_EQ(Mix_Volume(-1, -1), 96);
    ASSERT_TRUE(sound.Play(kSoundButton));
    EXPECT_EQ(Mix_Volume(-1, -1), 96);
}

TEST_F(SoundPlayerTest, UnknownOrUnsafeClipNamesAreRefusedWithALogLine) {
    SoundPlayer sound(kSounds);
    log::LogCapture capture;
    for (const char* name : {"no_such_clip", "../sounds/button", "", "Button"}) {
        EXPECT_FALSE(sound.Play(name)) << name;
        EXPECT_TRUE(capture.Contains("Sound not loaded: " + std::string(name))) << name;
    }
}

TEST(VibrationTest, WithoutAMotorVibrationIsALogLine) {
    Vibration vibration;
    if (vibration.HasMotor())
        GTEST_SKIP() << "this machine has a rumble device";
    log::LogCapture capture;
    EXPECT_FALSE(vibration.HasPulses());
    vibration.Pulse(0.5f, 0.5f);
    vibration.Vibrate(15);
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"Vibration pulse 0.50 0.50", "Vibrate 15 ms"}));
}

}  // namespace
}  // namespace chess
