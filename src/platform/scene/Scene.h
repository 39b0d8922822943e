#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Vec3.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentCast.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneService.h"
#include "platform/scene/TelemetryColumns.h"

namespace aloft {

class Component;
class Input;
class SettingsStore;

// Requests that a scene makes of whoever runs it; carried out at the end of the frame.
struct SceneRequests {
    bool reload = false;
    int loadBuildIndex = -1;  // load another scene of the build list
    bool quit = false;
    bool replay = false;                     // watch the last flight again (the window)
    bool flightLog = false;                  // save the flight so far as IGC and GPX (the window)
    std::vector<std::string> announcements;  // news of the run (a crash, a restart), in order
};

// Values a scene file sets for the whole scene.
template <typename T>
class Reflection;
struct SceneSettings {
    float fixedStep = Time::kDefaultFixedStep;  // seconds per physics step, 0.001..0.1
    Vec3 gravity{0.0f, -9.81f, 0.0f};           // m/s²
    // Where the world's origin lies on the Earth, for flight logs: +z is north, +x east, and
    // y = 0 is originAltitude metres above sea level.
    float originLatitude = 46.5f;  // degrees north, -89..89
    float originLongitude = 7.5f;  // degrees east, -180..180
    float originAltitude = 0.0f;   // metres, -1000..9000
    static void Reflect(Reflection<SceneSettings>& r);
};

// The scene: owns every node and component, and gives components the engine services (time,
// input, random numbers, settings, assets, systems). Two scenes can live side by side.
class Scene {
public:
    Scene(Time& time, Input& input, SettingsStore& settings, uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- objects
    // Objects alive at once: far beyond any model or world, and a stop for templates or spawners
    // that multiply. Making one more throws a LoadError.
    static constexpr int kMaxNodes = 100000;
    // Makes a named empty object; at the end of the root list when parent is null.
    SceneNode& CreateNode(std::string name, SceneNode* parent = nullptr);
    // Copies an object with its sub-tree and components; references inside the copy point at
    // the copy, references outside stay. The copy is active like the original. A copy that would
    // pass kMaxNodes throws a LoadError before anything is made.
    SceneNode& Instantiate(const SceneNode& original, SceneNode* parent = nullptr);
    SceneNode& Instantiate(const SceneNode& original, Vec3 position, Quat rotation,
                           SceneNode* parent = nullptr);
    // Deferred to the end of the frame; handles read as none from then on.
    void Destroy(SceneNode& node);
    void Destroy(Component& component);
    // Carries out pending destruction now (the Engine calls it at the end of each frame).
    void FlushDestroyed();

    const std::vector<SceneNode*>& roots() const { return roots_; }
    // Depth-first, children in order; includes inactive nodes.
    void ForEachNode(const std::function<void(SceneNode&)>& fn) const;
    int nodeCount() const { return static_cast<int>(nodes_.size()); }

    // First active object with the tag, in scene order.
    SceneNode* FindWithTag(std::string_view tag) const;
    // First active object with the name, in scene order; a path "A/B" finds from a root.
    SceneNode* Find(std::string_view nameOrPath) const;
    // A node by path from the roots, active or not ("Menu/Panel").
    SceneNode* FindPath(std::string_view path) const;
    // Every active, enabled component of a kind, in scene order.
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;

    // --- services
    Time& time() const { return *time_; }
    Input& input() const { return *input_; }
    SettingsStore& settings() const { return *settings_; }
    Random& random() { return random_; }
    AssetLibrary& assets() { return assets_; }
    const AssetLibrary& assets() const { return assets_; }
    SceneSettings& sceneSettings() { return sceneSettings_; }
    const SceneSettings& sceneSettings() const { return sceneSettings_; }
    // The sum of the world shifts so far (the floating origin's): a position plus this is where
    // it lies in the unshifted world.
    Vec3 worldOffset() const { return worldOffset_; }
    void NoteWorldShift(Vec3 by) { worldOffset_ = worldOffset_ + by; }
    TelemetryColumns& telemetry() { return telemetry_; }
    const TelemetryColumns& telemetry() const { return telemetry_; }

    template <typename T, typename... Args>
    T& AddService(Args&&... args);
    template <typename T>
    T* GetService() const;
    const std::vector<std::unique_ptr<SceneService>>& services() const { return services_; }

    // --- scene control
    const std::string& file() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }
    int buildIndex() const { return buildIndex_; }
    void SetBuildIndex(int index) { buildIndex_ = index; }
    void RequestReload() { requests_.reload = true; }
    void RequestLoadScene(int buildIndex) { requests_.loadBuildIndex = buildIndex; }
    void RequestQuit() { requests_.quit = true; }
    void RequestReplay() { requests_.replay = true; }
    void RequestFlightLog() { requests_.flightLog = true; }
    // Tells whoever runs the scene something worth keeping in the run's record (the headless
    // summary lists it); it outlives a reload that this frame asks for.
    void Announce(std::string message) { requests_.announcements.push_back(std::move(message)); }
    const SceneRequests& requests() const { return requests_; }
    void ClearRequests() { requests_ = {}; }

    // --- lifecycle (driven by the Engine)
    // Components in scene order; the list is rebuilt after the tree changes.
    const std::vector<Component*>& ComponentsInOrder() const;
    // The same list, kept as it is for as long as the caller holds it: a rebuild while it is
    // held makes a new list instead of refilling this one. The engine's hook phases walk it.
    std::shared_ptr<const std::vector<Component*>> ComponentsInOrderSnapshot() const;
    // The same, only the components whose class has the hook `bit` (Component::kFrameHook and
    // the like): a big HUD's rectangles and images have none, and a phase need not pass them.
    std::shared_ptr<const std::vector<Component*>> HookSnapshot(uint8_t bit) const;
    // Those of ComponentsInOrder that are enabled, on nodes active in the hierarchy and not
    // being destroyed, as of the last change of any of that.
    const std::vector<Component*>& ActiveComponentsInOrder() const;
    // onLoad for every component of active nodes that has not had it, in scene order.
    void LoadPending();
    // onStart for every loaded, active and enabled component that has not had it.
    void StartPending();
    bool running() const { return running_; }
    void SetRunning(bool running) { running_ = running; }
    // While objects are being built (a copy, a template), their onLoad waits for the whole.
    bool autoLoad() const { return running_ && buildDepth_ == 0; }
    class BuildScope {
    public:
        explicit BuildScope(Scene& s) : s_(s) { ++s_.buildDepth_; }
        ~BuildScope() { --s_.buildDepth_; }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& s_;
    };
    // onLoad for a sub-tree just built at run time (active nodes only).
    void LoadSubtree(SceneNode& node);
    // Grows whenever activity, enabled flags, parents, components or nodes change (objects
    // destroyed included): a cache of anything derived from the tree holds while it stays.
    uint64_t hierarchyEpoch() const { return hierarchyEpoch_; }

private:
    void CheckRoomFor(int count) const;
    friend class SceneNode;
    friend class Component;
    void MarkStructureChanged() {
        orderDirty_ = true;
        ++hierarchyEpoch_;
    }
    void MarkActivityChanged() { ++hierarchyEpoch_; }
    void NoteLoaded() { ++loads_; }
    void DestroyNow(SceneNode& node);
    SceneNode& NewNode(std::string name, SceneNode* parent);
    void RemoveRoot(SceneNode* node);
    void AddRoot(SceneNode* node, int index);

    Time* time_;
    Input* input_;
    SettingsStore* settings_;
    Random random_;
    AssetLibrary assets_;
    SceneSettings sceneSettings_;
    Vec3 worldOffset_;
    TelemetryColumns telemetry_;
    std::vector<std::unique_ptr<SceneService>> services_;
    std::string file_;
    int buildIndex_ = 0;
    SceneRequests requests_;
    bool running_ = false;
    int buildDepth_ = 0;

    std::vector<std::unique_ptr<SceneNode>> nodes_;  // owner of every node
    std::vector<SceneNode*> roots_;
    void RebuildOrderIfDirty() const;
    // Rebuilt on demand after a structure change.
    mutable std::shared_ptr<std::vector<Component*>> order_ =
        std::make_shared<std::vector<Component*>>();
    mutable bool orderDirty_ = true;
    mutable uint64_t orderVersion_ = 0;  // grows with each rebuild of order_
    // HookSnapshot's lists, one per hook bit, as of orderVersion hookVersion_.
    mutable std::shared_ptr<std::vector<Component*>> hookLists_[3];
    mutable uint64_t hookVersion_ = ~uint64_t{0};
    mutable std::vector<Component*> activeOrder_;
    mutable uint64_t activeOrderEpoch_ = 0, activeOrderVersion_ = 0;
    // FindComponents' answers per kind, valid for one state of activeOrder_.
    struct KindCache {
        const std::type_info* type = nullptr;
        uint64_t epoch = 0, version = 0;
        std::vector<Component*> found;
    };
    const std::vector<Component*>& ActiveOfKind(const std::type_info& type,
                                                bool (*isKind)(Component*)) const;
    mutable std::vector<KindCache> kindCaches_;
    struct StartState {
        uint64_t epoch = 0, orderVersion = 0, loads = 0;
        bool operator==(const StartState&) const = default;
    };
    uint64_t loads_ = 0;  // components loaded so far
    StartState startsCheckedAt_;
    uint64_t hierarchyEpoch_ = 1;  // grows when activity or parents change
    std::vector<Handle<SceneNode>> pendingNodeDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
};

template <typename T, typename... Args>
T& Scene::AddService(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    services_.push_back(std::move(system));
    return ref;
}

template <typename T>
T* Scene::GetService() const {
    for (const auto& s : services_)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    if (includeInactive) {
        for (Component* c : ComponentsInOrder()) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c)) out.push_back(t);
        }
        return out;
    }
    // Several services ask every frame: the answer for each kind is kept until activity,
    // parents, enabled flags or the set of components change.
    const std::vector<Component*>& found =
        ActiveOfKind(typeid(T), [](Component* c) { return ComponentCast<T>(c) != nullptr; });
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace aloft
