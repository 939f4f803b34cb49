/*
 * Picks the first haptic device that can rumble when constructed and vibrates it on request,
 * logging the request when there is none or the call fails; a pulse is only logged.
 */
#include "platform/audio/vibration.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/log/log.h"

namespace chess {

Vibration::Vibration() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
        return;
    for (int i = 0; i < SDL_NumHaptics() && haptic_ == nullptr; ++i) {
        SDL_Haptic* device = SDL_HapticOpen(i);
        if (device == nullptr)
            continue;
        // Rumble must be initialized before it can play, so a device that fails this is closed and
        // the search goes on.
        if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0)
            haptic_ = device;
        else
            SDL_HapticClose(device);
    }
}

Vibration::~Vibration() {
    if (haptic_ != nullptr)
        SDL_HapticClose(haptic_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void Vibration::Vibrate(int milliseconds) {
    // A negative length would turn into a huge one in the cast to Uint32, so it counts as 0.
    milliseconds = std::max(milliseconds, 0);
    if (haptic_ != nullptr &&
        SDL_HapticRumblePlay(haptic_, 1.0f, static_cast<Uint32>(milliseconds)) == 0)
        return;
    log::Debug("Vibrate " + std::to_string(milliseconds) + " ms");
}

void Vibration::Pulse(float intensity, float sharpness) {
    char line[64];
    std::snprintf(line, sizeof line, "Vibration pulse %.2f %.2f", intensity, sharpness);
    log::Debug(line);
}

}  // namespace chess
