#pragma once
// A fingerprint of what the scene graph would draw now: every shown node's rectangle, opacity,
// colour, image and text, as of the last layout. The main loop draws a frame only when the
// fingerprint changes, so a screen where nothing moves costs no drawing, however often its
// routines run (network service, clock checks). Equal pictures give equal signatures; a
// different picture gives a different one but for a 64-bit hash collision.

#include <cstdint>

#include "platform/ui/node.h"

namespace chess::ui {

// The signature of the subtree under `root` (laid out before: Ui::UpdateLayout).
uint64_t PictureSignature(const Node& root);

}  // namespace chess::ui
