/*
 * Builds and tears down scenes under the Ui's root, at most one alive at a time. Load only checks
 * the name and queues the work; at the end of the frame LoadNow destroys the old scene, adds a
 * fresh root and runs the builder on it.
 */
#include "platform/ui/scenes.h"

#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace chess::ui {

Scene::~Scene() {
    // Routines first (none may run into a half-gone scene), then the controllers from the newest,
    // then the nodes.
    routines_.StopAll();
    while (!owned_.empty())
        owned_.pop_back();
    root_->Destroy();
}

Scenes::~Scenes() {
    pending_.Stop();
    Clear();
}

void Scenes::Register(std::string name, Builder build) {
    builders_[std::move(name)] = std::move(build);
}

bool Scenes::Load(std::string_view name) {
    if (builders_.find(name) == builders_.end()) {
        log::Debug("Unknown scene: " + std::string(name));
        return false;
    }
    // A newer request replaces the queued one, so two loads in one frame build only the second
    // scene.
    pending_.Stop();
    pending_ = scheduler_.AtEndOfFrame([this, wanted = std::string(name)] { LoadNow(wanted); });
    return true;
}

bool Scenes::LoadNow(std::string_view name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        log::Debug("Unknown scene: " + std::string(name));
        return false;
    }
    Clear();
    Node& root = ui_.Root().AddChild(std::string(name));
    root.Stretch();
    current_ = std::make_unique<Scene>(std::string(name), root);
    ++loads_;
    log::Debug("Scene loaded: " + std::string(name));
    // Held as a copy, so the builder may register its own name again while it runs.
    const Builder build = it->second;
    build(*current_);
    return true;
}

std::string_view Scenes::CurrentName() const {
    return current_ ? std::string_view(current_->Name()) : std::string_view{};
}

void Scenes::Clear() {
    current_.reset();
}

}  // namespace chess::ui
