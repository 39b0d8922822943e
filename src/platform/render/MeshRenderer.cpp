#include "platform/render/MeshRenderer.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

const Mesh* MeshRenderer::MeshOf(const SceneNode& node) {
    for (const MeshRenderer* r : node.GetComponents<MeshRenderer>())
        if (r->mesh) return r->mesh.get();
    return nullptr;
}

void MeshRenderer::Reflect(Reflection<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

ALOFT_COMPONENT(MeshRenderer)

}  // namespace aloft
