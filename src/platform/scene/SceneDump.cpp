/*
 * Builds a Json snapshot from live nodes. DumpScene walks the tree depth-first, inactive nodes
 * included, and calls DumpObject for each node, which in turn calls DumpComponentFields for each
 * of its components. The objects come out as one flat array, so nesting shows only in their paths.
 */
#include "platform/scene/SceneDump.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

Json DumpComponentFields(const Component& component) {
    const TypeInfo* info = component.typeInfo();
    // Without type info there is no field list to save, so the result is an empty object.
    if (!info) return Json::object();
    SaveContext ctx;
    return detail::SaveFields(*info, info->toOwner(const_cast<Component*>(&component)), ctx);
}

Json DumpObject(const SceneNode& node) {
    SaveContext ctx;
    Json o;
    o["path"] = node.Path();
    o["active"] = node.activeInHierarchy();
    o["tag"] = node.tag();
    o["layer"] = node.layer();
    // Scale is local, unlike position and rotation: a child of scale 1 dumps 1 under a parent of
    // scale 2.
    o["position"] = FieldCodec<Vec3>::Save(node.position(), ctx);
    o["rotation"] = FieldCodec<Vec3>::Save(node.eulerAngles(), ctx);
    o["scale"] = FieldCodec<Vec3>::Save(node.localScale(), ctx);
    Json components = Json::array();
    for (const auto& c : node.components()) {
        Json entry;
        entry["type"] = c->typeName().empty() ? "(unregistered)" : c->typeName();
        entry["enabled"] = c->enabled();
        entry["fields"] = DumpComponentFields(*c);
        components.push_back(std::move(entry));
    }
    o["components"] = std::move(components);
    return o;
}

Json DumpScene(const Scene& scene) {
    Json doc;
    doc["frame"] = scene.time().frameCount;
    doc["time"] = detail::SaveFloat(scene.time().time);
    Json objects = Json::array();
    scene.ForEachNode([&](SceneNode& n) { objects.push_back(DumpObject(n)); });
    doc["objects"] = std::move(objects);
    return doc;
}

}  // namespace aloft
