#include "platform/device/focus.h"

#include <vector>

namespace chess {

struct FocusSubscription::Entry {
    FocusNotifier::Listener listener;
    bool active = true;
};

struct FocusNotifier::State {
    bool focused = true;
    bool minimized = false;
    bool hasFocus = true;
    std::vector<std::shared_ptr<FocusSubscription::Entry>> entries;
};

FocusNotifier::FocusNotifier() : state_(std::make_shared<State>()) {}
FocusNotifier::~FocusNotifier() = default;

void FocusNotifier::SetWindowFocused(bool focused) {
    state_->focused = focused;
    Update();
}

void FocusNotifier::SetWindowMinimized(bool minimized) {
    state_->minimized = minimized;
    Update();
}

bool FocusNotifier::HasFocus() const {
    return state_->hasFocus;
}

FocusSubscription FocusNotifier::Subscribe(Listener listener) {
    std::erase_if(state_->entries, [](const auto& entry) { return !entry->active; });
    auto entry = std::make_shared<FocusSubscription::Entry>();
    entry->listener = std::move(listener);
    state_->entries.push_back(entry);
    return FocusSubscription(entry);
}

void FocusNotifier::Update() {
    const bool hasFocus = state_->focused && !state_->minimized;
    if (hasFocus == state_->hasFocus)
        return;
    state_->hasFocus = hasFocus;
    // Listeners may end subscriptions (their own or others') or add new ones while called:
    // iterate over a copy and skip entries ended meanwhile; new ones hear the next change.
    std::erase_if(state_->entries, [](const auto& entry) { return !entry->active; });
    const auto entries = state_->entries;
    for (const auto& entry : entries)
        if (entry->active)
            entry->listener(hasFocus);
}

FocusSubscription::FocusSubscription(FocusSubscription&& other) noexcept
    : entry_(std::move(other.entry_)) {
    other.entry_.reset();
}

FocusSubscription& FocusSubscription::operator=(FocusSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        entry_ = std::move(other.entry_);
        other.entry_.reset();
    }
    return *this;
}

void FocusSubscription::Reset() {
    // The listener itself stays until the notifier drops the entry: it may be the one
    // running now.
    if (auto entry = entry_.lock())
        entry->active = false;
    entry_.reset();
}

}  // namespace chess
