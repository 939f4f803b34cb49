/*
 * Plays WAV clips through SDL_mixer and opens and closes the audio device around them. Play opens
 * the device if needed, loads the clip, moves the closing time on and starts the clip on a free
 * channel. open_ gates loading and playing for the player's whole life, while deviceOpen_ follows
 * the mixer as it opens and closes. Without a scheduler the device stays open until destruction.
 */
#include "platform/audio/sound_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace chess {

namespace {

constexpr int kChannels = 16;  // enough clips at once for a move, a capture and the buttons

// Rounds to the mixer's scale of 0 to 128: 0.25 gives 32 and 0.75 gives 96.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// A clip name is a plain file stem: it must not reach outside the sounds folder.
bool IsClipName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

SoundPlayer::SoundPlayer(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Debug(std::string("No audio device: ") + SDL_GetError());
        return;
    }
    // The subsystem is released here because the destructor leaves it alone while open_ is false.
    if (!OpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
}

void SoundPlayer::CloseDeviceWhenQuiet(Scheduler& scheduler) {
    scheduler_ = &scheduler;
    CloseWhenQuiet(0);
}

SoundPlayer::~SoundPlayer() {
    // Stopped first, so the pending routine cannot call CloseDevice on a destroyed player.
    closing_.Stop();
    if (!open_)
        return;
    if (deviceOpen_)
        Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_)
        Mix_FreeChunk(chunk);
    if (deviceOpen_)
        Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::OpenDevice() {
    if (deviceOpen_)
        return true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Debug(std::string("No audio device: ") + Mix_GetError());
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may differ from what was asked for, so the comparison uses the format it really
    // has.
    Mix_QuerySpec(&frequency, &format, &channels);
    // Loaded clips are in the format of the device they were loaded for.
    if (frequency != frequency_ || format != format_ || channels != channels_) {
        for (auto& [name, chunk] : clips_)
            Mix_FreeChunk(chunk);
        clips_.clear();
        frequency_ = frequency;
        format_ = format;
        channels_ = channels;
    }
    Mix_AllocateChannels(kChannels);
    // Set before SetVolume, which reaches the mixer only while this is true. A newly opened mixer
    // knows neither the channel count nor the volume.
    deviceOpen_ = true;
    SetVolume(volume_);
    return true;
}

void SoundPlayer::CloseDevice() {
    if (!deviceOpen_)
        return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    deviceOpen_ = false;
}

void SoundPlayer::CloseWhenQuiet(double clipSeconds) {
    if (!scheduler_)
        return;
    // A short wait past the end, so a run of clips keeps the device open between them.
    constexpr double kQuietSeconds = 0.5;
    // The later end wins. If a long clip ends at 10 s and a 0.2 s clip starts at 9 s, this stays
    // 10 and the device closes at 10.5 s.
    quietAt_ = std::max(quietAt_, scheduler_->Now() + clipSeconds);
    closing_.Stop();
    closing_ =
        scheduler_->After(quietAt_ - scheduler_->Now() + kQuietSeconds, [this] { CloseDevice(); });
}

bool SoundPlayer::Load(std::string_view name) {
    if (clips_.find(name) != clips_.end())
        return true;
    if (!open_ || !OpenDevice())
        return false;
    Mix_Chunk* chunk = nullptr;
    if (IsClipName(name)) {
        const std::filesystem::path file = folder_ / (std::string(name) + ".wav");
        chunk = Mix_LoadWAV(file.c_str());
    }
    if (chunk == nullptr) {
        log::Debug("Sound not loaded: " + std::string(name));
        return false;
    }
    clips_.emplace(std::string(name), chunk);
    CloseWhenQuiet(0);  // when it was opened only to load the clip
    return true;
}

bool SoundPlayer::Play(std::string_view name) {
    // OpenDevice has to come before Load: opening in another format empties clips_, and Load then
    // reads the clip again.
    if (!open_ || !OpenDevice() || !Load(name))
        return false;
    CloseWhenQuiet(Duration(name));
    const int channel = Mix_PlayChannel(-1, clips_.find(name)->second, 0);
    if (channel < 0)
        return false;  // every channel busy: this clip is skipped
    Mix_Volume(channel, MixerVolume(volume_));
    return true;
}

void SoundPlayer::StopAll() {
    if (deviceOpen_)
        Mix_HaltChannel(-1);
}

void SoundPlayer::SetVolume(float volume) {
    // NaN is caught separately because clamp would let it through.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (deviceOpen_)
        Mix_Volume(-1, MixerVolume(volume_));
}

double SoundPlayer::Duration(std::string_view name) const {
    const auto found = clips_.find(name);
    if (found == clips_.end())
        return 0;
    if (frequency_ == 0 || channels_ == 0)
        return 0;
    // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes, so 176400 bytes at 44100 Hz last one second.
    const double bytesPerFrame = SDL_AUDIO_BITSIZE(format_) / 8.0 * channels_;
    return found->second->alen / bytesPerFrame / frequency_;
}

}  // namespace chess
