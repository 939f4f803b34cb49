#pragma once
// Application focus: the window layer reports focus and minimize changes; screens subscribe
// and hear whether the application has focus (focused and not minimized) each time that
// changes. Calls are made on the main thread.
//
// Usage:
//   FocusNotifier focus;                               // one per app, next to the window
//   // window layer, on SDL window events:
//   focus.SetWindowFocused(false);   focus.SetWindowMinimized(true);
//   // a screen:
//   FocusSubscription sub = focus.Subscribe([this](bool hasFocus) { OnApplicationFocus(hasFocus);
//   });
//   // the subscription ends when `sub` is destroyed or reset.

#include <functional>
#include <memory>

namespace chess {

class FocusSubscription;

class FocusNotifier {
  public:
    using Listener = std::function<void(bool hasFocus)>;

    FocusNotifier();
    ~FocusNotifier();
    FocusNotifier(const FocusNotifier&) = delete;
    FocusNotifier& operator=(const FocusNotifier&) = delete;

    // From the window layer. Listeners hear only real changes of HasFocus().
    void SetWindowFocused(bool focused);
    void SetWindowMinimized(bool minimized);

    // True while the window is focused and not minimized (true at start).
    bool HasFocus() const;

    // A listener may end its own or other subscriptions while it is being called.
    [[nodiscard]] FocusSubscription Subscribe(Listener listener);

  private:
    struct State;
    void Update();
    std::shared_ptr<State> state_;
};

// Ends its subscription when destroyed or reset; safe to outlive the notifier.
class FocusSubscription {
  public:
    FocusSubscription() = default;
    ~FocusSubscription() { Reset(); }
    FocusSubscription(FocusSubscription&& other) noexcept;
    FocusSubscription& operator=(FocusSubscription&& other) noexcept;
    FocusSubscription(const FocusSubscription&) = delete;
    FocusSubscription& operator=(const FocusSubscription&) = delete;

    void Reset();

  private:
    friend class FocusNotifier;
    struct Entry;
    explicit FocusSubscription(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

}  // namespace chess
