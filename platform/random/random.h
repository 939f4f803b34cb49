#pragma once
// Injectable randomness. Everything that draws a number takes a Random&; programs seed one from
// the clock, tests seed it with a fixed number so every draw repeats.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace chess {

class Random {
  public:
    explicit Random(uint64_t seed) : engine_(seed) {}

    // Uniform integer in [low, highExclusive); low when the range is empty.
    int Range(int low, int highExclusive);
    // Uniform double in [0, 1).
    double Uniform01();
    uint64_t Next64() { return engine_(); }

  private:
    std::mt19937_64 engine_;
};

// The steady clock's count: a program's seed where no draw needs to repeat.
uint64_t ClockSeed();

// The low 16 bits of the current local time counted in 100-nanosecond ticks: the seed the
// squad shuffle uses, so two shuffles in the same tick come out alike.
uint64_t TickSeed16();

// Fisher-Yates from the end: for n from the length down to 2, swap the entry at a uniform
// index below n with the entry at n - 1. Shuffles in place and returns the list.
template <typename T>
std::vector<T>& Shuffle(std::vector<T>& list, Random& random) {
    size_t n = list.size();
    while (n > 1) {
        const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(n)));
        --n;
        std::swap(list[k], list[n]);
    }
    return list;
}

// A random (version 4) UUID in its usual text form, 8-4-4-4-12 lowercase hexadecimal digits.
std::string NewUuid(Random& random);

}  // namespace chess
