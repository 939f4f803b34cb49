#pragma once
// A small event: listeners subscribe with a function and stay subscribed while they hold the
// Subscription. Raising calls every listener in subscription order; listeners may subscribe or
// unsubscribe while it runs (the change applies from the next raise).

#include <functional>
#include <memory>
#include <vector>

namespace chess::net {

class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<bool> active) : active_(std::move(active)) {}
    Subscription(Subscription&&) = default;
    Subscription& operator=(Subscription&& other) {
        Cancel();
        active_ = std::move(other.active_);
        return *this;
    }
    ~Subscription() { Cancel(); }
    void Cancel() {
        if (active_)
            *active_ = false;
        active_.reset();
    }

  private:
    std::shared_ptr<bool> active_;
};

template <typename... Args>
class Signal {
  public:
    [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> listener) {
        auto active = std::make_shared<bool>(true);
        std::erase_if(slots_, [](const Slot& s) { return !*s.active; });
        slots_.push_back(Slot{active, std::move(listener)});
        return Subscription(active);
    }

    void Raise(Args... args) const {
        const std::vector<Slot> slots = slots_;
        for (const Slot& s : slots)
            if (*s.active)
                s.listener(args...);
    }

  private:
    struct Slot {
        std::shared_ptr<bool> active;
        std::function<void(Args...)> listener;
    };
    std::vector<Slot> slots_;
};

}  // namespace chess::net
