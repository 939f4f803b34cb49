#pragma once
// Lends an app-wide SceneBackend to one match scene. The backend's answers can come after the
// scene has closed (a slow save, a scene change); once the guard is gone they are dropped
// instead of reaching the screen that asked. The scene declares its guard before its screen,
// so the screen goes first.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "match_screen/scene_links.h"

namespace chess {

class SceneBackendGuard final : public SceneBackend {
  public:
    explicit SceneBackendGuard(SceneBackend& backend) : backend_(backend) {}
    ~SceneBackendGuard() override { *alive_ = false; }
    SceneBackendGuard(const SceneBackendGuard&) = delete;
    SceneBackendGuard& operator=(const SceneBackendGuard&) = delete;

    void WritePlayerEvent(const std::string& eventName, const std::map<std::string, int>& body,
                          Done done) override {
        backend_.WritePlayerEvent(eventName, body, Guarded(std::move(done)));
    }
    void SaveMainData(const MainData& mainData, Done done) override {
        backend_.SaveMainData(mainData, Guarded(std::move(done)));
    }
    void StoreInAppGame(const GameRecord& game, Done done) override {
        backend_.StoreInAppGame(game, Guarded(std::move(done)));
    }

  private:
    Done Guarded(Done done) const {
        return [alive = alive_, done = std::move(done)](bool ok, const std::string& error) {
            if (*alive)
                done(ok, error);
        };
    }

    SceneBackend& backend_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
