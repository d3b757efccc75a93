// Building a window from its stored description: the reader's steps, then the loaded pass.
#include <algorithm>
#include <cctype>

#include "forms/filer.h"
#include "forms/forms.h"
#include "forms/stream/component_tree.h"
#include "forms/stream/resources.h"

namespace forms {

// Serves one read: Read builds the components depth first and fills loaded_, which LoadedPass then
// walks, so the two must run in that order.
class FormReader {
public:
    explicit FormReader(TForm& form) : form_(form) {}

    void Read(const stream::ObjectNode& root) {
        // The window's own entry: its stored class name is skipped.
        form_.SetLoadingMark(true);
        form_.SetReadingMark(true);
        if (!root.name.empty()) form_.SetName(root.name);
        loaded_.push_back(&form_);
        SetProperties(form_, root);
        for (const auto& child : root.children) ReadChild(child, &form_);
        // References wait until the whole tree exists, because a property may name a component
        // stored further on. Scaling follows with the stored sizes in place and the loading mark
        // still set on the form.
        ResolveReferences();
        form_.ScaleForScreen(ScreenPixelsPerInch());
        form_.SetReadingMark(false);
        // Nested components are covered too, since ReadChild passes the form as owner at every
        // depth.
        for (data::TComponent* c : form_.Components()) c->SetReadingMark(false);
    }

    // Over the loaded list in order: the window first, then each component after its children.
    void LoadedPass() {
        for (data::TComponent* c : loaded_) {
            // The name is recorded before the call, so the order is noted even if Loaded throws.
            form_.loadedOrder_.push_back(c->Name());
            c->Loaded();
        }
    }

private:
    struct NotedReference {
        data::TComponent* component;
        std::string property;
        std::string target;
    };

    void ReadChild(const stream::ObjectNode& node, data::TComponent* enclosing) {
        // An unknown class throws here, before anything has been created for the node.
        auto factory = FindClass(node.className);
        // The form is the owner and the enclosing component at most the parent. If a later step
        // throws, the form's destructor can still free the component.
        data::TComponent* c = factory(&form_);
        c->SetLoadingMark(true);
        c->SetReadingMark(true);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            // The parent is set before the properties, so they are applied to a control already in
            // its place; a component that is no control gets no parent.
            auto* parent = dynamic_cast<TWinControl*>(enclosing);
            if (parent) control->SetParent(parent);
        }
        if (!node.name.empty()) {
            // Checked before SetName. The form's own name counts as taken too, because references
            // may name the form.
            if (form_.FindComponent(node.name) || data::SameText(form_.Name(), node.name))
                throw EReadError(data::Format("A component named %s already exists",
                                              node.name.c_str()));
            c->SetName(node.name);
            // The form's matching field is set as soon as the name is known, before the
            // component's properties and children are read.
            for (auto& [fieldName, set] : form_.fields_)
                if (data::SameText(fieldName, node.name)) set(c);
        }
        SetProperties(*c, node);
        for (const auto& child : node.children) ReadChild(child, c);
        // Added after its children: a form F with panel P holding button B gives the order F, B,
        // P.
        loaded_.push_back(c);
    }

    TForm::ComponentFactory FindClass(const std::string& className) {
        // The first registered match wins.
        for (auto& [name, factory] : form_.classes_)
            if (data::SameText(name, className)) return factory;
        throw EClassNotFound(data::Format("Class %s not found", className.c_str()));
    }

    static data::PropValue Convert(const stream::Value& v) {
        switch (v.kind) {
        case stream::ValueKind::Int: return v.intValue;
        case stream::ValueKind::Float: return v.floatValue;
        case stream::ValueKind::String: return v.text;
        case stream::ValueKind::Ident: return data::PropIdent{v.text};
        case stream::ValueKind::Bool: return v.boolValue;
        case stream::ValueKind::Set:
        case stream::ValueKind::List: return data::PropSet{v.items};
        }
        // Reached only by a kind outside the cases above.
        return std::int64_t{0};
    }

    void SetProperties(data::TComponent& c, const stream::ObjectNode& node) {
        for (const auto& p : node.properties) {
            const data::PropValue value = Convert(p.value);
            // The component is asked first; the exception for design positions counts only when it
            // refuses the property.
            if (!c.SetProperty(p.name, value) && !IsDesignPosition(c, p)) {
                throw EReadError(data::Format("Error reading %s.%s: Property %s does not exist",
                                              c.Name().c_str(), p.name.c_str(), p.name.c_str()));
            }
            // An identifier may name a component made later: noted, resolved at the end.
            if (p.value.kind == stream::ValueKind::Ident)
                references_.push_back({&c, p.name, p.value.text});
        }
    }

    // A component that is no control stores where it sat in the designer ("Left", "Top");
    // nothing uses that place while the program runs.
    static bool IsDesignPosition(const data::TComponent& c, const stream::Property& p) {
        return dynamic_cast<const TControl*>(&c) == nullptr &&
               (p.name == "Left" || p.name == "Top") && p.value.kind == stream::ValueKind::Int;
    }

    void ResolveReferences() {
        for (const auto& ref : references_) {
            // The form is compared separately because it is not among its own components.
            data::TComponent* target = data::SameText(form_.Name(), ref.target)
                                           ? &form_
                                           : form_.FindComponent(ref.target);
            // Plain enumeration values such as wsMaximized were noted as well; they normally match
            // no component and are dropped here without an error.
            if (target) ref.component->ResolveReference(ref.property, target);
        }
    }

    TForm& form_;
    std::vector<data::TComponent*> loaded_;
    std::vector<NotedReference> references_;
};

void TForm::InitInheritedComponent(const std::string& className) {
    std::string resource = className;
    // The lookup uses the upper-case name, while the error below keeps the caller's spelling.
    // Taking unsigned char matters because toupper is undefined for negative values.
    std::transform(resource.begin(), resource.end(), resource.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    ResourceBlock block;
    if (!FindResource(resource, block))
        throw EResNotFound(data::Format("Resource %s not found", className.c_str()));
    stream::ObjectNode root;
    try {
        root = stream::ReadBinary(block.data, block.size);
    } catch (const stream::FormatError& e) {
        // Translated so that callers meet a damaged description as an EReadError, like the
        // reader's own failures.
        throw EReadError(e.what());
    }
    FormReader reader(*this);
    reader.Read(root);
    reader.LoadedPass();
    // Makes up for the layouts skipped during loading, now that every component has had its Loaded
    // call.
    RealignAll();
}

}  // namespace forms
