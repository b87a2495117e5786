/*
 * Builds object trees from descriptions in two phases. add creates the objects and behaviours at
 * once but only queues the field values; finish resolves references, sets the fields, lifts the
 * building marks and, if asked, brings the objects live. Waiting lets a field refer to an object
 * built later, even in another tree added to the same instantiator. Problems do not stop the
 * build: they collect in errors_ with source and object path, and finish returns them.
 */
#include "platform/core/world.hpp"

namespace ape {

GameObject* Instantiator::add(const ObjectDesc& desc, GameObject* parent, std::string nameOverride) {
    // pending_ holds pointers into this copy until finish runs, so the caller's description may go
    // away, but the container must not move its elements when a later add grows it.
    const ObjectDesc& kept = descs_.emplace_back(desc);
    GameObject* o = build(kept, parent, nullptr, nameOverride.empty() ? kept.name : std::move(nameOverride));
    roots_.push_back(o);
    return o;
}

GameObject* Instantiator::build(const ObjectDesc& desc, GameObject* parent, GameObject* root,
                                std::string name) {
    auto owned = std::make_unique<GameObject>(world_, std::move(name));
    GameObject* o = owned.get();
    // While this is set, setActive, setParent, addBehaviour and setEnabled change state without
    // running hooks.
    o->building_ = true;
    o->tag = desc.tag;
    o->layer = desc.layer;
    o->activeSelf_ = desc.active;
    o->transform.localPosition = desc.position;
    o->transform.localRotation = desc.rotation;
    o->transform.localScale = desc.scale;
    world_.attach(std::move(owned), parent);
    // Parents are built before their children, so the parent's flag is already settled here.
    o->activeInHierarchy_ = o->activeSelf_ && (!parent || parent->activeInHierarchy_);
    // The top object of this tree, not the parent it hangs under, is where relative references
    // start.
    if (!root) root = o;
    if (!desc.id.empty()) {
        // The first object keeps the id; the duplicate is still built but cannot be reached by it.
        if (ids_.count(desc.id))
            errors_.push_back(desc.source + ": " + o->path() + ": duplicate id \"" + desc.id + "\"");
        else
            ids_[desc.id] = o;
    }
    for (auto& bd : desc.behaviours) {
        const TypeInfo* t = TypeInfo::find(bd.type);
        if (!t || !t->create) {
            errors_.push_back(desc.source + ": " + o->path() + ": unknown behaviour type \"" + bd.type +
                              "\"");
            continue;
        }
        auto b = t->create();
        b->enabled_ = bd.enabled;
        // Attached directly instead of through addBehaviour; the fields are not set yet, so
        // creation hooks must wait.
        b->object_ = o;
        Behaviour* raw = b.get();
        o->behaviours_.push_back(std::move(b));
        pending_.push_back({raw, &bd, root, &desc});
    }
    for (auto& c : desc.children)
        build(c, o, root, c.name);
    return o;
}

// Turns the textual references inside v into pointers, guided by the field's declared type and
// descending into lists and records. An empty reference is valid and stays null; one that names
// nothing is an error.
bool Instantiator::resolve(Value& v, const TypeDesc* type, GameObject* root, std::string* error) const {
    auto findObject = [&](const std::string& ref) -> GameObject* {
        if (ref.empty()) return nullptr;
        // "#door" looks up an id, "/Level/Door" a path in the world, and "Door/Handle" a path
        // below the tree's root, even when the field belongs to a deeper child.
        if (ref[0] == '#') {
            auto it = ids_.find(ref.substr(1));
            return it == ids_.end() ? nullptr : it->second;
        }
        if (ref[0] == '/') return world_.findPath(ref);
        return root->find(ref);
    };
    switch (type->kind) {
    case Kind::Object:
    case Kind::Behaviour: {
        if (v.kind != Kind::Object && v.kind != Kind::Behaviour) return true; // the setter reports the kind
        if (!v.ref.empty()) {
            v.obj = findObject(v.ref);
            if (!v.obj) return detail::fail(error, "dangling reference \"" + v.ref + "\"");
        }
        if (type->kind == Kind::Behaviour) {
            v.kind = Kind::Behaviour;
            v.beh = nullptr;
            if (v.obj) {
                // Finding the object is not enough: it must also carry a behaviour of the field's
                // type.
                v.beh = type->findOn(*v.obj);
                if (!v.beh)
                    return detail::fail(error, "object \"" + v.obj->path() + "\" has no " +
                                                   type->behaviourType->name);
            }
        }
        return true;
    }
    case Kind::Template:
        // A template is named by a plain string in the description, so the kind is changed here.
        if (v.kind == Kind::String) v.kind = Kind::Template;
        if (v.kind == Kind::Template && !v.s.empty() && !v.tmpl) {
            v.tmpl = world_.findTemplate(v.s);
            if (!v.tmpl) return detail::fail(error, "no template named \"" + v.s + "\"");
        }
        return true;
    case Kind::List:
        if (v.kind != Kind::List) return true;
        for (std::size_t k = 0; k < v.items.size(); ++k)
            if (!resolve(v.items[k], type->element, root, error)) {
                // Each level puts its place in front, giving for example: element 2: target:
                // dangling reference "#door".
                if (error) *error = "element " + std::to_string(k) + ": " + *error;
                return false;
            }
        return true;
    case Kind::Record:
        if (v.kind != Kind::Record) return true;
        for (std::size_t k = 0; k < v.keys.size(); ++k) {
            const FieldInfo* f = type->record->field(v.keys[k]);
            if (!f) continue; // the setter reports the unknown field
            if (!resolve(v.items[k], f->type, root, error)) {
                if (error) *error = v.keys[k] + ": " + *error;
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

std::vector<std::string> Instantiator::finish(bool bringLive) {
    for (auto& p : pending_) {
        const TypeInfo& t = p.behaviour->typeInfo();
        for (auto& [name, value] : p.desc->fields) {
            std::string where =
                p.objectDesc->source + ": " + p.behaviour->gameObject().path() + ": " + t.name + "." + name;
            const FieldInfo* f = t.field(name);
            if (!f) {
                errors_.push_back(where + ": unknown field");
                continue;
            }
            // Resolved in a copy, so the kept description is not altered.
            Value v = value;
            std::string err;
            if (!resolve(v, f->type, p.root, &err) || !f->set(p.behaviour, v, &err))
                errors_.push_back(where + ": " + err);
        }
    }
    std::vector<GameObject*> all;
    for (GameObject* r : roots_)
        World::collect(*r, all, false);
    // Marks are lifted on all objects before any hook runs; otherwise a hook that activates or
    // extends another new object would not trigger that object's hooks.
    for (GameObject* o : all)
        o->building_ = false;
    if (bringLive) {
        std::vector<GameObject*> live;
        for (GameObject* r : roots_)
            World::collect(*r, live, true);
        world_.bringLive(live);
    }
    pending_.clear();
    return std::move(errors_);
}

} // namespace ape
