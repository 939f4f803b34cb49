#pragma once
// The scheduler's time source, in seconds on a monotonic scale. Tests use ManualClock and move
// time themselves, so a five-hour timer runs in microseconds.

namespace chess {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
  public:
    double Now() const override;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double Now() const override { return now_; }
    void Set(double now) { now_ = now; }
    void Advance(double seconds) { now_ += seconds; }

  private:
    double now_;
};

}  // namespace chess
