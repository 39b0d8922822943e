#pragma once

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Shows a mesh on its node, and gives the node a shape that other components can measure
// (the aerodynamics read the mesh's triangles). Disabling it hides the mesh but keeps the shape.
class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;          // a mesh asset by name, or inline: {"box": [2, 0.02, 0.3]}
    std::shared_ptr<Material> material;  // none: the default grey
    bool castShadows = true;
    bool receiveShadows = true;

    // The first renderer's mesh on `node`, or null. A hidden part still has a shape, so a
    // disabled renderer counts.
    static const Mesh* MeshOf(const SceneNode& node);

    static void Reflect(Reflection<MeshRenderer>& r);
};

}  // namespace aloft
