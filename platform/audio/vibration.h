#pragma once
// Vibration: a vibration of some milliseconds through the device's rumble motor (SDL haptic),
// and a short pulse with intensity and sharpness where the device has fine-grained patterns.
// A device without them logs the request instead ("Vibrate <ms> ms", "Vibration pulse
// <intensity> <sharpness>"), so a desktop run shows what a phone would feel.
//
// Usage:
//   Vibration vibration;
//   if (vibration.HasPulses()) vibration.Pulse(0.5f, 0.5f);
//   vibration.Vibrate(15);

struct _SDL_Haptic;

namespace chess {

class Vibration {
  public:
    Vibration();  // opens the first rumble device, if any
    ~Vibration();
    Vibration(const Vibration&) = delete;
    Vibration& operator=(const Vibration&) = delete;

    bool HasMotor() const { return haptic_ != nullptr; }
    // SDL offers no intensity-and-sharpness patterns, so this is false on every device here.
    bool HasPulses() const { return false; }

    void Vibrate(int milliseconds);
    void Pulse(float intensity, float sharpness);

  private:
    bool initialized_ = false;
    _SDL_Haptic* haptic_ = nullptr;
};

}  // namespace chess
