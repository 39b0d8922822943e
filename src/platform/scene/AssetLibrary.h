#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ColorRamp.h"
#include "platform/core/Curve.h"
#include "platform/core/Json.h"

namespace aloft {

class LoadContext;

// A shared asset: a mesh, a material, a sound clip. Keeps the description it was made from,
// so a dump can show it and a copy can share it.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;  // "" for an inline asset
    Json source;       // the description it was made from
    // A name when it has one, otherwise its description; null for none.
    static Json SaveRef(const Asset* asset);
};

// The assets of one scene, by kind and name. Kinds are registered by the modules that own
// them (meshes by render/, clips by audio/); curves and ramps are plain values.
class AssetLibrary {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const Json& description, LoadContext& ctx)>;

    // Process-wide table of asset kinds ("meshes", "materials", ...) and their loaders.
    static void RegisterKind(const std::string& kind, Loader loader);
    static bool IsKind(std::string_view kind);

    // Makes an asset from its description and stores it under a name.
    void Add(const std::string& kind, const std::string& name, const Json& description,
             LoadContext& ctx);
    void Add(const std::string& kind, const std::string& name, std::shared_ptr<Asset> asset);
    std::shared_ptr<Asset> Find(std::string_view kind, std::string_view name) const;
    // A name, or an inline description made into an unnamed asset.
    std::shared_ptr<Asset> Resolve(std::string_view kind, const Json& nameOrDescription,
                                   LoadContext& ctx);

    void AddCurve(const std::string& name, Curve curve) { curves_[name] = std::move(curve); }
    const Curve* FindCurve(std::string_view name) const;
    void AddRamp(const std::string& name, ColorRamp ramp) { ramps_[name] = std::move(ramp); }
    const ColorRamp* FindRamp(std::string_view name) const;

    // Object templates: JSON object descriptions and the file they came from.
    struct Template {
        Json description;
        std::string file;
        std::string jsonPath;  // where the description sits in its file
    };
    void AddTemplate(const std::string& name, Template t) { templates_[name] = std::move(t); }
    const Template* FindTemplate(std::string_view name) const;

    std::string NameList(std::string_view kind) const;

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<Asset>, std::less<>>, std::less<>>
        assets_;
    std::map<std::string, Curve, std::less<>> curves_;
    std::map<std::string, ColorRamp, std::less<>> ramps_;
    std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace aloft
