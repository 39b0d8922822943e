/*
 * Finds the mesh that gives a node its shape, passing over renderers that hold none, and registers
 * the component's fields; the returned pointer is borrowed from the renderer's shared_ptr.
 */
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
    ALOFT_FIELD(r, mesh);
    ALOFT_FIELD(r, material);
    ALOFT_FIELD(r, castShadows);
    ALOFT_FIELD(r, receiveShadows);
}

ALOFT_COMPONENT(MeshRenderer)

}  // namespace aloft
