#pragma once
// The menu's screens reach outside themselves through hooks they were given; one that was not
// given is left out.

#include <functional>

namespace chess {

inline void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

}  // namespace chess
