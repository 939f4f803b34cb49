#pragma once
// Sound: one-shot clips played over each other on a mixer (SDL2_mixer), at one volume for
// every clip. Clips are WAV files of the sounds folder (assets/sounds/<name>.wav), loaded on
// first use and kept. Without an audio device the player stays silent: the failure is logged
// once ("No audio device: <reason>") and Play does nothing, so nothing else changes.
//
// Usage:
//   SoundPlayer sound(assetsDirectory / "sounds");
//   sound.SetVolume(mainData.soundVolume);       // 0 to 1
//   sound.Play("move_2");
//   sound.Play(kSoundButton);
//
// Given the main thread's scheduler (CloseDeviceWhenQuiet), the player keeps the audio device open
// only while clips play: an open device's mixing thread wakes tens of times a second even in
// silence. The device closes a moment after the last clip has ended (by the scheduler's clock) and
// opens again for the next clip; the clips stay loaded.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/schedule/scheduler.h"

struct Mix_Chunk;

namespace chess {

// The clips shipped in assets/sounds/ (file name without ".wav").
inline constexpr const char* kSoundMoves[] = {"move_1", "move_2", "move_3"};
inline constexpr const char* kSoundCaptures[] = {"capture_1", "capture_2"};
inline constexpr const char* kSoundMatchStart = "match_start";
inline constexpr const char* kSoundMatchEnd = "match_end";
inline constexpr const char* kSoundButton = "button";
inline constexpr const char* kSoundPanelSlide = "panel_slide";
inline constexpr const char* kSoundTabChange = "tab_change";
inline constexpr const char* kSoundDrawOffer = "draw_offer";
inline constexpr const char* kSoundNewPiece = "new_piece";
inline constexpr const char* kSoundAmountChange = "amount_change";

class SoundPlayer {
  public:
    explicit SoundPlayer(std::filesystem::path folder);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool HasDevice() const { return open_; }
    // From now on the device is open only while clips play, by this scheduler's clock (the
    // scheduler may end before the player).
    void CloseDeviceWhenQuiet(Scheduler& scheduler);
    // Whether the device is open now (always while there is one, until the call above).
    bool IsDeviceOpen() const { return deviceOpen_; }

    // Loads a clip now (Play loads it too); false, logged "Sound not loaded: <name>", when the
    // file is missing or not a readable WAV.
    bool Load(std::string_view name);
    // Starts a clip once, over whatever plays; false when it cannot be played.
    bool Play(std::string_view name);
    void StopAll();

    // Clamped to [0, 1]; applies to the clips playing now and to every later one.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    // Length of a loaded clip in seconds (0 when not loaded).
    double Duration(std::string_view name) const;

  private:
    bool OpenDevice();
    void CloseDevice();
    // Closes the device a moment after the last clip started so far has ended.
    void CloseWhenQuiet(double clipSeconds);

    std::filesystem::path folder_;
    Scheduler* scheduler_ = nullptr;
    bool open_ = false;        // there is a device
    bool deviceOpen_ = false;  // and it is open now
    float volume_ = 1.0f;
    // The format the device was opened with, which the loaded clips are in.
    int frequency_ = 0;
    int channels_ = 0;
    uint16_t format_ = 0;
    double quietAt_ = 0;  // when the last clip started ends, on the scheduler's clock
    RoutineHandle closing_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
};

}  // namespace chess
