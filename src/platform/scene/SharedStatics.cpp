/*
 * Keeps the register of shared statics and resets them, either all at once or just the
 * scene-lifetime ones with a way back.
 */
#include "platform/scene/SharedStatics.h"

#include <utility>

namespace aloft {

namespace {

// Built on first call, so statics in other .cpp files can register during start-up in whatever
// order they initialise.
std::vector<SharedStatics::Entry>& Entries() {
    static std::vector<SharedStatics::Entry> entries;
    return entries;
}

}  // namespace

void SharedStatics::Add(Entry entry) {
    Entries().push_back(std::move(entry));
}

const std::vector<SharedStatics::Entry>& SharedStatics::entries() {
    return Entries();
}

std::function<void()> SharedStatics::ResetForSceneLoad() {
    std::vector<std::function<void()>> restore;
    for (const Entry& e : Entries())
        if (e.lifetime == Lifetime::Scene) {
            restore.push_back(e.save());
            e.reset();
        }
    return [restore = std::move(restore)] {
        for (const auto& put : restore) put();
    };
}

void SharedStatics::ResetAll() {
    for (const Entry& e : Entries()) e.reset();
}

}  // namespace aloft
