// TComponent: owner, name, creation order, loading marks, and the stored-property hook
// that the component-stream reader uses. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace data {

class TComponent;

// A stored property value as the stream reader hands it over.
struct PropIdent { std::string name; };                  // an identifier: alTop, clBtnFace, True
struct PropSet { std::vector<std::string> items; };      // [dgEditing, dgTitles]
using PropValue = std::variant<std::int64_t, double, std::string, PropIdent, PropSet, bool>;

enum ComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csDestroying = 1u << 2,
    csDesigning = 1u << 3,
};

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();  // frees the owned components, the last created first
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual const char* ClassName() const { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    virtual void SetName(const std::string& name);

    // Owned components in creation order.
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* FindComponent(const std::string& name) const;  // case-insensitive

    unsigned ComponentState() const { return state_; }
    bool IsLoading() const { return state_ & csLoading; }
    bool IsDestroying() const { return state_ & csDestroying; }
    void SetLoadingMark(bool on);   // used by the stream reader
    void SetReadingMark(bool on);
    void SetDestroyingMark();       // this component and all it owns

    // The loaded pass: clears the loading mark; subclasses finish their set-up after it.
    virtual void Loaded();

    // Sets one stored property. Returns false when the class has no such property (the
    // reader then fails). References to other components arrive as a PropIdent and are
    // resolved later through ResolveReference.
    virtual bool SetProperty(const std::string& name, const PropValue& value);
    // Called for each noted reference once the whole description has been read.
    virtual bool ResolveReference(const std::string& name, TComponent* target);
    // Tells a component that another one it may refer to is going away.
    virtual void Notification(TComponent* component, bool removing);

    // Removes the component from its owner's list without freeing it.
    void RemoveFromOwner();

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;
    unsigned state_ = 0;
};

// Case-insensitive comparison of names (ASCII case only, as identifiers are).
bool SameText(const std::string& a, const std::string& b);

}  // namespace data
