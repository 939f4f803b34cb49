#include "platform/audio/sound_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace chess {

namespace {

constexpr int kChannels = 16;  // enough clips at once for a move, a capture and the buttons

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
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Debug(std::string("No audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
    SetVolume(volume_);
}

SoundPlayer::~SoundPlayer() {
    if (!open_)
        return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::Load(std::string_view name) {
    if (clips_.find(name) != clips_.end())
        return true;
    if (!open_)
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
    return true;
}

bool SoundPlayer::Play(std::string_view name) {
    if (!Load(name))
        return false;
    const int channel = Mix_PlayChannel(-1, clips_.find(name)->second, 0);
    if (channel < 0)
        return false;  // every channel busy: this clip is skipped
    Mix_Volume(channel, MixerVolume(volume_));
    return true;
}

void SoundPlayer::StopAll() {
    if (open_)
        Mix_HaltChannel(-1);
}

void SoundPlayer::SetVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (open_)
        Mix_Volume(-1, MixerVolume(volume_));
}

double SoundPlayer::Duration(std::string_view name) const {
    const auto found = clips_.find(name);
    if (found == clips_.end())
        return 0;
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency == 0)
        return 0;
    const double bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8.0 * channels;
    return found->second->alen / bytesPerFrame / frequency;
}

}  // namespace chess
