#pragma once

#include <functional>
#include <string>
#include <vector>

namespace aloft {

// The one register of the statics that components share across the program
// (InputManager::Instance, SwipeArea::swiping, ...). Each is declared once, next to its
// definition, with ALOFT_SHARED_STATIC: its name, its single writer, and whether it outlives a
// scene load. The engine resets every static that does not at each scene load, before the new
// scene's onLoad, and puts them back if that load fails; tests get the same reset from every
// new scene, and ResetAll for the ones that outlive it.
class SharedStatics {
public:
    enum class Lifetime {
        Scene,   // back to its initial value when a scene loads
        Program  // kept across loads and reloads (a handle still reads none once its object goes)
    };
    struct Entry {
        std::string name;    // "InputManager::Instance"
        std::string writer;  // who writes it, for the reader of --list and the docs
        Lifetime lifetime;
        std::function<void()> reset;
        std::function<std::function<void()>()> save;  // returns what puts the value back
    };

    template <typename T>
    static bool Register(std::string name, std::string writer, Lifetime lifetime, T& value) {
        const T initial = value;  // static initialisation has given it its starting value
        T* at = &value;
        Add({std::move(name), std::move(writer), lifetime, [at, initial] { *at = initial; },
             [at] { return std::function<void()>([at, old = *at] { *at = old; }); }});
        return true;
    }

    // Resets every Lifetime::Scene static; the returned function puts them all back.
    static std::function<void()> ResetForSceneLoad();
    // Every static back to its initial value, those that outlive a load included (tests).
    static void ResetAll();
    static const std::vector<Entry>& entries();

private:
    static void Add(Entry entry);
};

}  // namespace aloft

// At namespace scope in the .cpp that defines the static, after its definition.
#define ALOFT_SHARED_STATIC(tag, variable, writer, lifetime)                      \
    namespace {                                                                   \
    const bool kSharedStatic_##tag = ::aloft::SharedStatics::Register(            \
        #variable, writer, ::aloft::SharedStatics::Lifetime::lifetime, variable); \
    }
