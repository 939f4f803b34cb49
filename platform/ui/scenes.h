#pragma once
// Scenes by name. A scene is built by code when it is loaded: its builder fills the scene's root
// node, starts its routines in the scene's group and hands it the controllers it owns. Loading
// another scene ends the current one: its routines stop, its controllers are destroyed (newest
// first) and its nodes go, while whatever lives outside the scene (the shared records, the
// window, the scheduler) stays. The same code runs in a window and in batch (headless) mode.
//
// Usage:
//   scenes.Register("Menu", [&](Scene& scene) {
//       auto& menu = scene.Own(std::make_unique<GeneralMenuManager>(scene.Root(), data));
//       scene.Routines().Add(scheduler.Every(3, [&menu] { menu.CheckForConnetion(); }));
//   });
//   scenes.Load("GamePlay");   // at the end of the frame, so a listener may call it

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/schedule/scheduler.h"
#include "platform/ui/node.h"

namespace chess::ui {

class Ui;

class Scene {
  public:
    Scene(std::string name, Node& root) : name_(std::move(name)), root_(&root) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // Stretched over the screen, under the Ui's root.
    Node& Root() const { return *root_; }
    RoutineGroup& Routines() { return routines_; }

    // Keeps a controller alive as long as the scene.
    template <typename T>
    T& Own(std::unique_ptr<T> controller) {
        T& ref = *controller;
        owned_.push_back(std::shared_ptr<void>(std::move(controller)));
        return ref;
    }

  private:
    std::string name_;
    Node* root_;
    RoutineGroup routines_;
    std::vector<std::shared_ptr<void>> owned_;
};

class Scenes {
  public:
    using Builder = std::function<void(Scene& scene)>;

    Scenes(Ui& ui, Scheduler& scheduler, bool batchMode)
        : ui_(ui), scheduler_(scheduler), batchMode_(batchMode) {}
    ~Scenes();
    Scenes(const Scenes&) = delete;
    Scenes& operator=(const Scenes&) = delete;

    void Register(std::string name, Builder build);

    // Loads a scene at the end of the current frame; false (logged "Unknown scene: <name>")
    // when no scene has this name.
    bool Load(std::string_view name);
    // Loads at once (start-up and tests; not from inside the current scene's own code).
    bool LoadNow(std::string_view name);

    // The loaded scene, or nullptr before the first load.
    Scene* Current() const { return current_.get(); }
    std::string_view CurrentName() const;
    // Whether the process runs without a window.
    bool IsBatchMode() const { return batchMode_; }
    // Grows by one with every load (screenshots wait for the first scene).
    int LoadCount() const { return loads_; }
    // Ends the current scene (the app's shutdown).
    void Clear();

  private:
    Ui& ui_;
    Scheduler& scheduler_;
    bool batchMode_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::unique_ptr<Scene> current_;
    RoutineHandle pending_;
    int loads_ = 0;
};

}  // namespace chess::ui
