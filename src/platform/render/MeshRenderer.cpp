#include "platform/render/MeshRenderer.h"

#include "platform/scene/Reflection.h"

namespace aloft {

void MeshRenderer::Reflect(Reflection<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

ALOFT_COMPONENT(MeshRenderer)

}  // namespace aloft
