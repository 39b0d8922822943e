#pragma once

#include <string>

// GLSL 3.30 sources of the renderer. Each program is the common header, the atmosphere
// functions where it needs them, and its own body (see GlShaders.cpp).
namespace aloft::GlShaders {

std::string SkyVertex();
std::string SkyFragment();
std::string LitVertex();
// With `shadows` false the shadow lookups are left out of the program altogether: the software
// renderer pays for them wherever they stand, even on a branch not taken.
std::string LitFragment(bool shadows = true);
std::string ShadowVertex();
std::string ShadowFragment();
std::string UnlitVertex();
std::string UnlitFragment();
std::string UiVertex();
std::string UiFragment();

}  // namespace aloft::GlShaders
