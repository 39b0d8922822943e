/*
 * Turns a parsed scene document into live nodes and components, and builds single templates at run
 * time. A SceneBuilder lives for one such pass: it loads settings, then assets, then the object
 * tree, recursing through children and templates. Each document, template file or template use
 * gets its own LoadContext, and all of them are kept until the tree is complete. Only then does
 * ResolveAll run the reference lookups the contexts have put off, so an entry may refer to an
 * object that comes later. Bad input ends the pass through the context's Fail or FailType.
 */
#include "platform/scene/SceneFile.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Limits.h"
#include "platform/core/LoadError.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

// The origin fields carry their limits here, while fixedStep has none: LoadDocument checks it
// after the settings are loaded.
void SceneSettings::Reflect(Reflection<SceneSettings>& r) {
    ALOFT_FIELD(r, fixedStep);
    ALOFT_FIELD(r, gravity);
    ALOFT_FIELD(r, originLatitude).Range(-89.0, 89.0);
    ALOFT_FIELD(r, originLongitude).Range(-180.0, 180.0);
    ALOFT_FIELD(r, originAltitude).Range(-1000.0, 9000.0);
}

namespace fs = std::filesystem;

// Walks up from the file's directory to the nearest one named "assets": for
// "game/assets/scenes/a.json" it tries "game/assets/scenes", then returns "game/assets". With no
// such directory the file's own directory serves, or "." for a bare file name.
std::string AssetsRootFor(const std::string& file) {
    fs::path dir = fs::path(file).parent_path();
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        if (p.filename() == "assets") return p.string();
        // The parent of a root directory is that root itself, so an absolute path would loop here
        // forever without this stop; a relative path ends by becoming empty.
        if (p == p.parent_path()) break;
    }
    return dir.empty() ? "." : dir.string();
}

namespace {

// Counts templates nested in templates, not children in children. A template that includes itself
// passes at depths 0 to 16 and fails on reaching 17.
constexpr int kMaxTemplateDepth = 16;

// One pass over a scene file and the template files it pulls in.
class SceneBuilder {
public:
    explicit SceneBuilder(Scene& scene) : scene_(scene) {}

    // The order matters: assets come before objects because BuildObject looks templates up by name
    // in the library. Keys are checked first, so a misspelt one fails before anything is loaded.
    // References are still unresolved on return; the caller must follow with ResolveAll.
    void LoadDocument(const Json& doc, const std::string& file) {
        LoadContext& ctx = NewContext(file, nullptr);
        if (!doc.is_object())
            ctx.FailType("a scene: an object with \"objects\" and \"assets\"", doc);
        for (const auto& [key, value] : doc.items()) {
            if (key != "assets" && key != "objects" && key != "settings" && key != "description") {
                LoadContext::Scope s(ctx, key);
                ctx.Fail("unknown top-level key (expected assets, objects, settings, description)");
            }
        }
        if (doc.contains("settings")) {
            LoadContext::Scope s(ctx, "settings");
            detail::LoadFields(RecordType<SceneSettings>(), &scene_.sceneSettings(),
                               doc["settings"], ctx, "settings");
            float step = scene_.sceneSettings().fixedStep;
            // Written as a negated "inside the range" test so that NaN, which fails every
            // comparison, is rejected too.
            if (!(step >= 0.001f && step <= 0.1f)) {
                LoadContext::Scope f(ctx, "fixedStep");
                ctx.Fail("fixed step must be between 0.001 and 0.1 seconds");
            }
        }
        if (doc.contains("assets")) {
            LoadContext::Scope s(ctx, "assets");
            LoadAssets(doc["assets"], ctx);
        }
        if (doc.contains("objects")) {
            LoadContext::Scope s(ctx, "objects");
            const Json& objects = doc["objects"];
            if (!objects.is_array()) ctx.FailType("an array of objects", objects);
            for (size_t i = 0; i < objects.size(); ++i) {
                LoadContext::Scope si(ctx, i);
                BuildObject(objects[i], nullptr, ctx, 0);
            }
        }
    }

    // Builds a template by its library name only; unlike an object's "template" key, a file path
    // is not tried here. The first context exists to report an unknown name against the scene's
    // file, the second belongs to the file the template came from.
    SceneNode& BuildTemplate(std::string_view name, SceneNode* parent) {
        LoadContext& ctx = NewContext(scene_.file(), nullptr);
        const AssetLibrary::Template* t = scene_.assets().FindTemplate(name);
        if (!t)
            ctx.Fail("no template named '" + std::string(name) +
                     "' (known: " + scene_.assets().NameList("templates") + ")");
        LoadContext& tctx = NewContext(t->file, nullptr);
        return BuildFromTemplate(*t, parent, tctx, 0);
    }

    // Every reference, once every object exists.
    // A template's context is made after the file that uses it, so the last made resolve
    // first: a reference the using file sets on a template's component then wins over the
    // template's own, as every other field of it does (in file order, the template's came last
    // and silently undid the override).
    void ResolveAll() {
        for (auto c = contexts_.rbegin(); c != contexts_.rend(); ++c) (*c)->ResolveDeferred();
    }

private:
    // Contexts are held by pointer because callers keep a LoadContext& across recursive calls that
    // add more: when the vector grows, the pointers move but the contexts stay put. The order of
    // creation counts too, since ResolveAll walks it backwards.
    LoadContext& NewContext(const std::string& file, SceneNode* templateRoot) {
        contexts_.push_back(std::make_unique<LoadContext>(file, &scene_, &scene_.assets()));
        contexts_.back()->templateRoot = templateRoot;
        return *contexts_.back();
    }

    void LoadAssets(const Json& assets, LoadContext& ctx) {
        if (!assets.is_object()) ctx.FailType("an object of asset kinds", assets);
        for (const auto& [kind, entries] : assets.items()) {
            LoadContext::Scope s(ctx, kind);
            // These three kinds have their own Add methods in the library; any other kind must be
            // one that AssetLibrary knows and goes through its general Find and Add.
            bool plain = kind == "curves" || kind == "ramps" || kind == "templates";
            if (!plain && !AssetLibrary::IsKind(kind))
                ctx.Fail("unknown asset kind '" + kind +
                         "' (expected meshes, materials, curves, ramps, templates" +
                         std::string(AssetLibrary::IsKind("clips") ? ", clips" : "") + ")");
            if (!entries.is_object()) ctx.FailType("an object of named assets", entries);
            for (const auto& [name, desc] : entries.items()) {
                LoadContext::Scope sn(ctx, name);
                if (kind == "curves") {
                    Curve c;
                    FieldCodec<Curve>::Load(c, desc, ctx);
                    scene_.assets().AddCurve(name, std::move(c));
                } else if (kind == "ramps") {
                    ColorRamp r;
                    FieldCodec<ColorRamp>::Load(r, desc, ctx);
                    scene_.assets().AddRamp(name, std::move(r));
                } else if (kind == "templates") {
                    scene_.assets().AddTemplate(name, ReadTemplate(desc, ctx));
                } else if (auto existing = scene_.assets().Find(kind, name)) {
                    // Template files may share assets; the same name must mean the same thing.
                    if (existing->source != desc)
                        ctx.Fail("asset '" + name + "' is already defined differently");
                } else {
                    scene_.assets().Add(kind, name, desc, ctx);
                }
            }
        }
    }

    // A template is an inline object description or the path of a template file.
    AssetLibrary::Template ReadTemplate(const Json& desc, LoadContext& ctx) {
        // An inline template keeps the file and JSON path where it was written, so that errors
        // found when it is built later, perhaps from another file, still point at its definition.
        if (desc.is_object()) return {desc, ctx.file, ctx.path};
        if (!desc.is_string())
            ctx.FailType("a template: an object description or a file path", desc);
        std::string path = ResolvePath(desc.get<std::string>(), ctx.file);
        Json doc;
        try {
            doc = ParseJsonFile(path);
        } catch (const LoadError& e) {
            // Reported again through the using context, so that the message names the place that
            // asked for the file as well as what went wrong in it.
            ctx.Fail("cannot load template file: " + std::string(e.what()));
        }
        LoadContext& fctx = NewContext(path, nullptr);
        if (!doc.is_object() || !doc.contains("object"))
            fctx.Fail("expected a template file: {\"assets\": {...}, \"object\": {...}}");
        for (const auto& [key, v] : doc.items()) {
            if (key != "assets" && key != "object" && key != "description") {
                LoadContext::Scope s(fctx, key);
                fctx.Fail(
                    "unknown top-level key of a template file (expected assets, object, "
                    "description)");
            }
        }
        // The file's assets enter the scene's shared library now, before its object is built, so
        // the object can use them by name. They are not private to the template.
        if (doc.contains("assets")) {
            LoadContext::Scope s(fctx, "assets");
            LoadAssets(doc["assets"], fctx);
        }
        return {doc["object"], path, "/object"};
    }

    // Given the file "game/assets/scenes/a.json", "./b.json" becomes "game/assets/scenes/b.json",
    // "../b.json" becomes "game/assets/b.json", and "props/b.json" becomes
    // "game/assets/props/b.json". Only a leading "./" or "../" makes a path relative to the naming
    // file; other relative paths start at the assets root.
    std::string ResolvePath(const std::string& path, const std::string& fromFile) {
        fs::path p(path);
        if (p.is_absolute()) return path;
        if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0)
            return (fs::path(fromFile).parent_path() / p).lexically_normal().string();
        return (fs::path(AssetsRootFor(fromFile)) / p).lexically_normal().string();
    }

    SceneNode& BuildFromTemplate(const AssetLibrary::Template& t, SceneNode* parent,
                                 LoadContext& tctx, int depth) {
        // Errors from here on are located inside the template's own description rather than at the
        // object that uses it.
        tctx.path = t.jsonPath;
        if (depth > kMaxTemplateDepth)
            tctx.Fail("templates nest too deeply (a template that includes itself?)");
        SceneNode& root = BuildObject(t.description, parent, tctx, depth + 1);
        // The root exists only after BuildObject returns. Setting it this late is early enough
        // because the context's deferred references are not resolved before ResolveAll.
        tctx.templateRoot = &root;
        return root;
    }

    static void CheckObjectKeys(const Json& desc, LoadContext& ctx) {
        static const char* kKeys[] = {"name",     "tag",      "layer",      "active",
                                      "position", "rotation", "scale",      "components",
                                      "children", "template", "description"};
        for (const auto& [key, v] : desc.items()) {
            bool known = false;
            for (const char* k : kKeys) known = known || key == k;
            if (!known) {
                LoadContext::Scope s(ctx, key);
                ctx.Fail(
                    "unknown key of an object (expected name, tag, layer, active, position, "
                    "rotation, scale, "
                    "components, children, template)");
            }
        }
    }

    // Makes one node with all its children and returns it. A plain object is created empty and
    // then filled in; a template object is first built whole from the template's description, and
    // then the entry's own keys are applied over the result. The template may itself name a
    // template, in which case the innermost is applied first and the outermost entry last.
    SceneNode& BuildObject(const Json& desc, SceneNode* parent, LoadContext& ctx, int depth) {
        if (!desc.is_object()) ctx.FailType("an object description", desc);
        // Templates can fan out (ten of a template of ten of ...): stop at the path that passes.
        if (scene_.nodeCount() >= Scene::kMaxNodes)
            ctx.Fail("more than " + std::to_string(Scene::kMaxNodes) +
                     " objects in the scene (templates that multiply?)");
        CheckObjectKeys(desc, ctx);

        SceneNode* node;
        if (desc.contains("template")) {
            LoadContext::Scope s(ctx, "template");
            const Json& t = desc["template"];
            if (!t.is_string()) ctx.FailType("a template name or file path", t);
            std::string name = t.get<std::string>();
            const AssetLibrary::Template* found = scene_.assets().FindTemplate(name);
            // Declared out here because found may point to it until the build below is done.
            AssetLibrary::Template fromFile;
            if (!found) {
                // A library name wins over a file path; only an unknown name containing ".json" is
                // tried as a file. Such a template is not added to the library, so every further
                // object naming the path reads the file again.
                if (name.find(".json") == std::string::npos)
                    ctx.Fail("no template named '" + name +
                             "' (known: " + scene_.assets().NameList("templates") + ")");
                fromFile = ReadTemplate(t, ctx);
                found = &fromFile;
            }
            // Must be made after ctx: ResolveAll runs newer contexts first, which lets references
            // set by the using entry win.
            LoadContext& tctx = NewContext(found->file, nullptr);
            node = &BuildFromTemplate(*found, parent, tctx, depth);
        } else {
            node =
                &scene_.CreateNode(desc.contains("name") ? ReadName(desc, ctx) : "Object", parent);
        }
        ApplyObjectFields(*node, desc, ctx, depth, desc.contains("template"));
        return *node;
    }

    // Reads an optional key of an object description; false when it is absent.
    template <typename T>
    static bool Read(const Json& desc, const char* key, LoadContext& ctx, T& out) {
        if (!desc.contains(key)) return false;
        LoadContext::Scope s(ctx, key);
        FieldCodec<T>::Load(out, desc[key], ctx);
        return true;
    }

    // A position or scale: finite is not enough, see kMaxCoordinate.
    static bool ReadCoordinates(const Json& desc, const char* key, LoadContext& ctx, Vec3& out) {
        if (!desc.contains(key)) return false;
        {
            // This scope closes before Read opens one for the same key; otherwise the key would be
            // entered twice.
            LoadContext::Scope s(ctx, key);
            detail::CheckRange(key, desc[key], -kMaxCoordinate, kMaxCoordinate, ctx);
        }
        return Read(desc, key, ctx, out);
    }

    static std::string ReadName(const Json& desc, LoadContext& ctx) {
        std::string name;
        Read(desc, "name", ctx, name);
        // Scene lookups use '/' to separate the names in a path such as "Menu/Panel", so a name
        // holding one could not be told from a path.
        if (name.empty() || name.find('/') != std::string::npos) {
            LoadContext::Scope s(ctx, "name");
            ctx.Fail("a name must be non-empty and hold no '/'");
        }
        return name;
    }

    // `overriding`: the node came from a template and `desc` changes it: its component entries set
    // fields on the template's components, and a child entry named like one of the template's
    // children changes that child the same way.
    void ApplyObjectFields(SceneNode& node, const Json& desc, LoadContext& ctx, int depth,
                           bool overriding) {
        // A plain object already got its name from CreateNode. Here a template instance replaces
        // the name its template gave it, and keeps that name if the entry gives none.
        if (desc.contains("template") && desc.contains("name")) node.SetName(ReadName(desc, ctx));
        std::string tag;
        if (Read(desc, "tag", ctx, tag)) node.SetTag(tag);
        int layer = 0;
        if (Read(desc, "layer", ctx, layer)) {
            if (layer < 0 || layer >= SceneNode::kLayerCount) {
                LoadContext::Scope s(ctx, "layer");
                ctx.Fail("a layer is 0..31");
            }
            node.SetLayer(layer);
        }
        // As with the other keys, the setter runs only when the key is present. An instance
        // without "active" keeps the template's state instead of being reset to this default.
        bool active = true;
        if (Read(desc, "active", ctx, active)) node.SetActive(active);
        Vec3 v;
        if (ReadCoordinates(desc, "position", ctx, v)) node.SetLocalPosition(v);
        Quat q;
        if (Read(desc, "rotation", ctx, q)) node.SetLocalRotation(q);
        if (ReadCoordinates(desc, "scale", ctx, v)) node.SetLocalScale(v);
        if (desc.contains("components")) {
            LoadContext::Scope s(ctx, "components");
            const Json& list = desc["components"];
            if (!list.is_array()) ctx.FailType("an array of components", list);
            // Entries of a template instance override the template's component of the same
            // type (first unmatched one); other entries add components.
            std::vector<Component*> matched;
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope si(ctx, i);
                LoadComponent(node, list[i], ctx, overriding, matched);
            }
        }
        if (desc.contains("children")) {
            LoadContext::Scope s(ctx, "children");
            const Json& list = desc["children"];
            if (!list.is_array()) ctx.FailType("an array of objects", list);
            // A copy, taken before the loop, because BuildObject below adds to the node's
            // children. Objects added by this list are therefore never taken for template
            // children, and the indices stay in step with changed.
            const std::vector<SceneNode*> fromTemplate =
                overriding ? node.children() : std::vector<SceneNode*>{};
            std::vector<bool> changed(fromTemplate.size(), false);
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope si(ctx, i);
                if (SceneNode* same = TemplateChildNamed(fromTemplate, changed, list[i])) {
                    // BuildObject normally does this check, but an entry that changes an existing
                    // child does not pass through it.
                    CheckObjectKeys(list[i], ctx);
                    ApplyObjectFields(*same, list[i], ctx, depth, true);
                    continue;
                }
                BuildObject(list[i], &node, ctx, depth);
            }
        }
    }

    // The first template child not yet changed whose name the entry gives; none for an entry
    // that names its own template (a new object) or no name.
    static SceneNode* TemplateChildNamed(const std::vector<SceneNode*>& children,
                                         std::vector<bool>& changed, const Json& entry) {
        if (!entry.is_object() || entry.contains("template") || !entry.contains("name") ||
            !entry["name"].is_string())
            return nullptr;
        const std::string& name = entry["name"].get_ref<const std::string&>();
        for (size_t i = 0; i < children.size(); ++i) {
            // Each template child is handed out once. With two children named "Wheel", the first
            // "Wheel" entry changes the first, the second entry the second, and a third entry
            // builds a new object.
            if (changed[i] || children[i]->name() != name) continue;
            changed[i] = true;
            return children[i];
        }
        return nullptr;
    }

    // Finds or adds the component for one entry, then loads the entry's remaining keys as its
    // fields. On a template instance whose node has two components of a type, the first entry of
    // that type overrides the first, the next the second, and a third adds a new one.
    void LoadComponent(SceneNode& node, const Json& entry, LoadContext& ctx, bool isInstance,
                       std::vector<Component*>& matched) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            ctx.Fail("expected a component {\"type\": \"Name\", ...fields}");
        std::string type = entry["type"].get<std::string>();
        const TypeInfo* info = ComponentRegistry::Get().Find(type);
        if (!info || !info->create) {
            LoadContext::Scope s(ctx, "type");
            ctx.Fail("unknown component type '" + type + "'");
        }
        Component* component = nullptr;
        if (isInstance) {
            for (const auto& c : node.components()) {
                if (c->typeInfo() != info) continue;
                if (std::find(matched.begin(), matched.end(), c.get()) != matched.end()) continue;
                component = c.get();
                break;
            }
        }
        if (!component) component = &node.AddComponent(info->create());
        component->SetLoadSource(ctx.file, ctx.path);
        // Added components are recorded as well as overridden ones, so a later entry of the same
        // type cannot match the one just added and overwrite it.
        matched.push_back(component);

        // Works on a copy because "type" and "enabled" are handled here and must not reach
        // LoadFields, which gets only the component's own fields.
        Json fields = entry;
        fields.erase("type");
        if (fields.contains("enabled")) {
            LoadContext::Scope s(ctx, "enabled");
            bool enabled = true;
            FieldCodec<bool>::Load(enabled, fields["enabled"], ctx);
            component->SetEnabled(enabled);
            fields.erase("enabled");
        }
        detail::LoadFields(*info, info->toOwner(component), fields, ctx, type);
    }

    Scene& scene_;
    // Kept for the builder's whole life: the contexts hold the references that ResolveAll has yet
    // to settle.
    std::vector<std::unique_ptr<LoadContext>> contexts_;
};

}  // namespace

void LoadSceneJson(Scene& scene, const Json& document, const std::string& fileForErrors) {
    // Also read later: BuildTemplate reports an unknown template name against this file.
    scene.SetFile(fileForErrors);
    SceneBuilder builder(scene);
    builder.LoadDocument(document, fileForErrors);
    builder.ResolveAll();
}

void LoadSceneFile(Scene& scene, const std::string& path) {
    // The file is parsed before LoadSceneJson is entered, so one that cannot be parsed leaves the
    // scene untouched.
    LoadSceneJson(scene, ParseJsonFile(path), path);
}

// Builds a template under parent, or as a root object when parent is null, and returns its root
// with references resolved.
SceneNode& InstantiateTemplate(Scene& scene, std::string_view templateName, SceneNode* parent) {
    SceneNode* root;
    {
        // While this scope lives autoLoad() is false, so onLoad waits until the whole sub-tree
        // exists and its references are set. The braces must close before the check below, which
        // would otherwise always read false.
        Scene::BuildScope build(scene);
        SceneBuilder builder(scene);
        root = &builder.BuildTemplate(templateName, parent);
        builder.ResolveAll();
    }
    // Inside an outer BuildScope autoLoad() is still false, and loading is left to whoever holds
    // that scope. A root that is inactive, or sits under an inactive parent, is not loaded here
    // either.
    if (scene.autoLoad() && root->activeInHierarchy()) scene.LoadSubtree(*root);
    return *root;
}

}  // namespace aloft
