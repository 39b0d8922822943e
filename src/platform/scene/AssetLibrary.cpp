/*
 * Turns JSON descriptions into shared assets and looks them up by kind and name. Loaders sit in
 * one process-wide table, while assets, curves, ramps and templates belong to each library, so a
 * kind must be registered before a description of it is loaded. Both the named Add and Resolve
 * pass the description to the kind's loader; only Add stores the result. Failures go through
 * LoadContext::Fail, which the code relies on not to return.
 */
#include "platform/scene/AssetLibrary.h"

#include "platform/scene/SerializeContext.h"

namespace aloft {

namespace {
// A function-local static is built on first use, so a static initializer elsewhere can register a
// kind whatever the initialization order.
std::map<std::string, AssetLibrary::Loader, std::less<>>& Kinds() {
    static std::map<std::string, AssetLibrary::Loader, std::less<>> kinds;
    return kinds;
}
}  // namespace

Json Asset::SaveRef(const Asset* asset) {
    if (!asset) return nullptr;
    if (!asset->name.empty()) return asset->name;
    return asset->source;
}

void AssetLibrary::RegisterKind(const std::string& kind, Loader loader) {
    // Registering a kind again replaces its loader; assets already made are unaffected.
    Kinds()[kind] = std::move(loader);
}

bool AssetLibrary::IsKind(std::string_view kind) {
    return Kinds().find(kind) != Kinds().end();
}

void AssetLibrary::Add(const std::string& kind, const std::string& name, const Json& description,
                       LoadContext& ctx) {
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) ctx.Fail("unknown asset kind '" + kind + "'");
    // The loader runs before anything is stored, so if it throws, an earlier asset of that name
    // stays in place.
    std::shared_ptr<Asset> asset = it->second(description, ctx);
    asset->name = name;
    asset->source = description;
    // Adding a name again replaces the entry, but holders of the old shared pointer keep the old
    // asset alive.
    assets_[kind][name] = std::move(asset);
}

// Takes a ready-made asset, which must not be null. Its source is left as the caller set it.
void AssetLibrary::Add(const std::string& kind, const std::string& name,
                       std::shared_ptr<Asset> asset) {
    asset->name = name;
    assets_[kind][name] = std::move(asset);
}

std::shared_ptr<Asset> AssetLibrary::Find(std::string_view kind, std::string_view name) const {
    auto k = assets_.find(kind);
    if (k == assets_.end()) return nullptr;
    auto a = k->second.find(name);
    return a == k->second.end() ? nullptr : a->second;
}

// A string is taken as a name and never passed to a loader. Anything else is an inline
// description: the loader runs on every call, and the result keeps an empty name, so SaveRef
// writes it back as its description.
std::shared_ptr<Asset> AssetLibrary::Resolve(std::string_view kind, const Json& nameOrDescription,
                                             LoadContext& ctx) {
    if (nameOrDescription.is_string()) {
        std::string name = nameOrDescription.get<std::string>();
        if (auto a = Find(kind, name)) return a;
        ctx.Fail("no " + std::string(kind) + " asset named '" + name +
                 "' (known: " + NameList(kind) + ")");
    }
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) ctx.Fail("unknown asset kind '" + std::string(kind) + "'");
    std::shared_ptr<Asset> asset = it->second(nameOrDescription, ctx);
    asset->source = nameOrDescription;
    return asset;
}

// The pointer leads into the map and survives the adding of other names; adding the same name
// again changes the curve it points to.
const Curve* AssetLibrary::FindCurve(std::string_view name) const {
    auto it = curves_.find(name);
    return it == curves_.end() ? nullptr : &it->second;
}

const ColorRamp* AssetLibrary::FindRamp(std::string_view name) const {
    auto it = ramps_.find(name);
    return it == ramps_.end() ? nullptr : &it->second;
}

const AssetLibrary::Template* AssetLibrary::FindTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

// Names come out in the map's sorted order. The three value tables are tested first, so an asset
// kind registered under one of their names would not be listed here.
std::string AssetLibrary::NameList(std::string_view kind) const {
    std::string out;
    auto add = [&](const std::string& n) { out += (out.empty() ? "" : ", ") + n; };
    if (kind == "curves")
        for (const auto& [n, c] : curves_) add(n);
    else if (kind == "ramps")
        for (const auto& [n, r] : ramps_) add(n);
    else if (kind == "templates")
        for (const auto& [n, t] : templates_) add(n);
    else if (auto k = assets_.find(kind); k != assets_.end())
        for (const auto& [n, a] : k->second) add(n);
    return out.empty() ? "none" : out;
}

}  // namespace aloft
