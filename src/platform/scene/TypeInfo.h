#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Json.h"

namespace aloft {

class Component;
class SaveContext;
class LoadContext;

// One reflected field. `save` and `load` take the address of the owning object (the
// component or record itself, already cast to its own type).
struct FieldInfo {
    std::string name;
    std::string typeName;   // for messages and docs: "float", "Vec3", "ref RigidBody", ...
    bool state = false;     // dumped, never set from a scene file
    bool computed = false;  // a state field that is public: worked out by the component
    bool hasRange = false;  // numbers outside rangeMin..rangeMax do not load
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    std::function<Json(const void* owner, SaveContext& ctx)> save;
    std::function<void(void* owner, const Json& value, LoadContext& ctx)> load;
    // Reads the value into a scratch copy, owner untouched: the same errors as `load` (a
    // timeline's events are checked so before the run). Empty for a value that only the owner
    // can judge.
    std::function<void(const Json& value, LoadContext& ctx)> check;
};

// An operation that a UI control or a timeline can call: no argument, or one.
struct OperationInfo {
    std::string name;
    std::string argTypeName;  // "" when it takes none
    bool hasRange = false;    // arguments outside rangeMin..rangeMax are refused
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    std::function<void(void* owner, const Json& arg, LoadContext& ctx)> call;
    // Reads the argument as `call` would, calling nothing.
    std::function<void(const Json& arg, LoadContext& ctx)> check;
};

// The reflected shape of a component type or of a plain record.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Components only.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> toOwner;
    std::function<bool(const Component*)> isInstance;
    uint8_t hooks = 0;  // Component::Hook bits the class overrides

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    std::string FieldNameList() const;  // "a, b, c" for messages
};

// Every component type by name, filled by ALOFT_COMPONENT at static initialisation.
class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    void Add(std::unique_ptr<TypeInfo> info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;
    std::string NameList() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace aloft
