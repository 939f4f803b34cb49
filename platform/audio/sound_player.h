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

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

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
    std::filesystem::path folder_;
    bool open_ = false;
    float volume_ = 1.0f;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
};

}  // namespace chess
