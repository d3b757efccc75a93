/*
 * Maintains a tree of components in which an owner frees what it owns. The constructor appends a
 * component to its owner's list and the destructor takes it out, which keeps the list in creation
 * order. The destroying mark spreads down the tree, while the loading and reading marks stay on
 * the one component. The property and reference hooks refuse everything here, leaving the real
 * work to subclasses.
 */
#include "data/classes.h"

#include <algorithm>

namespace data {

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    SetDestroyingMark();
    // Tell the owned components of each other's end, then free them last created first.
    while (!components_.empty()) {
        // The component leaves the list and loses its owner before the delete, so its own
        // destructor does not touch this list. With A, B and C owned, A and B hear of C while it
        // still exists, then C is freed.
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        for (TComponent* other : components_) other->Notification(last, true);
        delete last;
    }
    RemoveFromOwner();
}

void TComponent::SetName(const std::string& name) { name_ = name; }

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components have an empty name, so an empty search would otherwise match one of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetLoadingMark(bool on) {
    if (on) state_ |= csLoading; else state_ &= ~csLoading;
}

void TComponent::SetReadingMark(bool on) {
    if (on) state_ |= csReading; else state_ &= ~csReading;
}

void TComponent::SetDestroyingMark() {
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->SetDestroyingMark();
}

void TComponent::Loaded() { state_ &= ~csLoading; }

bool TComponent::SetProperty(const std::string&, const PropValue&) { return false; }

bool TComponent::ResolveReference(const std::string&, TComponent*) { return false; }

void TComponent::Notification(TComponent*, bool) {}

void TComponent::RemoveFromOwner() {
    if (!owner_) return;
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner_ = nullptr;
}

}  // namespace data
