/*
 * Defines the master volume shared by the whole program, full at first, and registers the listener
 * component, which reflects no fields.
 */
#include "platform/audio/AudioListener.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/SharedStatics.h"

namespace aloft {

float AudioListener::volume = 1.0f;
ALOFT_SHARED_STATIC(AudioListenerVolume, AudioListener::volume,
                    "the scene-control component (0 while paused, 1 otherwise)", Program)

void AudioListener::Reflect(Reflection<AudioListener>&) {}

ALOFT_COMPONENT(AudioListener)

}  // namespace aloft
