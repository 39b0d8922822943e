#include "platform/audio/AudioListener.h"

#include "platform/scene/Reflection.h"

namespace aloft {

float AudioListener::volume = 1.0f;

void AudioListener::Reflect(Reflection<AudioListener>&) {}

ALOFT_COMPONENT(AudioListener)

}  // namespace aloft
