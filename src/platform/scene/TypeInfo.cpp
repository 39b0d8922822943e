/*
 * Looks up reflected types, fields and operations by linear scan and joins names into lists. One
 * registry owns the TypeInfo objects; its lookups hand out raw pointers into it, and null means
 * that nothing matched.
 */
#include "platform/scene/TypeInfo.h"

#include <algorithm>

namespace aloft {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

std::string TypeInfo::FieldNameList() const {
    std::string out;
    for (const FieldInfo& f : fields) {
        // State fields are skipped since a scene file cannot set them. With x and y settable and v
        // a state field the result is "x, y".
        if (f.state) continue;
        if (!out.empty()) out += ", ";
        out += f.name;
    }
    return out.empty() ? "none" : out;
}

ComponentRegistry& ComponentRegistry::Get() {
    // Built on the first call, so a registration running during static initialisation finds it
    // ready whatever the order of the source files.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(std::unique_ptr<TypeInfo> info) {
    types_.push_back(std::move(info));
}

// Add does not check for duplicates; the type registered first wins.
const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<const TypeInfo*> ComponentRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    // Sorted because registration order can change with the link order.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

std::string ComponentRegistry::NameList() const {
    std::string out;
    for (const TypeInfo* t : All()) {
        if (!out.empty()) out += ", ";
        out += t->name;
    }
    return out;
}

}  // namespace aloft
