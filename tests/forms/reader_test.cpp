// Building a window from its description: order of creation, parents, names, properties,
// late references, the loaded pass, destruction, and the reader's errors.
#include <gtest/gtest.h>

#include "forms/filer.h"
#include "forms/forms.h"
#include "forms/property_values.h"
#include "forms/stream/component_tree.h"
#include "forms/stream/resources.h"

namespace {

// Windows are described in the text form, converted to the binary form and registered under an
// upper-case resource name; constructing TTestform then makes the reader build the window from it.
// The small component classes write what happens to them into this shared list, so a test can
// compare the whole sequence of creation, properties, references and loading. A test that checks
// the list must clear it before it constructs the form. Broken descriptions go the same way and
// must end in an exception with a fixed message.
std::vector<std::string> g_events;

void RegisterText(const std::string& resource, const std::string& text) {
    // Registration receives a bare pointer and a size, so the bytes are kept in a static map that
    // outlives the call. Storing a text again under the same name may move them, which is why they
    // are registered anew each time.
    static std::map<std::string, std::vector<std::uint8_t>> keep;
    keep[resource] = forms::stream::WriteBinary(forms::stream::ParseText(text));
    forms::RegisterResource(resource, keep[resource].data(), keep[resource].size());
}

// Takes finished bytes, so a test can register a stream that ParseText and WriteBinary would not
// produce.
void RegisterBytes(const std::string& resource, std::vector<std::uint8_t> bytes) {
    static std::map<std::string, std::vector<std::uint8_t>> keep;
    keep[resource] = std::move(bytes);
    forms::RegisterResource(resource, keep[resource].data(), keep[resource].size());
}

// A container that records what the reader does to it.
class TBox : public forms::TWinControl {
public:
    // The event carries no name, because the component has none yet while its constructor runs.
    explicit TBox(data::TComponent* owner) : TWinControl(owner) { g_events.push_back("create"); }
    const char* ClassName() const override { return "TBox"; }
    bool SetProperty(const std::string& name, const data::PropValue& v) override {
        // Recorded before the base class handles the value, so a property that is refused leaves
        // its event too. The suffix would make the comparison fail if the reader set a property
        // outside loading.
        g_events.push_back(Name() + "." + name + (IsLoading() ? "" : " (not loading!)"));
        return TWinControl::SetProperty(name, v);
    }
    void Loaded() override {
        // The base class goes first, so the event is added after its loaded step is done.
        TWinControl::Loaded();
        g_events.push_back("loaded " + Name());
    }
};

// A child without a window of its own, used to check how such controls are ordered among windowed
// ones. It records no events.
class TMark : public forms::TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    const char* ClassName() const override { return "TMark"; }
};

// A component that refers to another by name, as a data source refers to its table.
class TLink : public data::TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TLink"; }
    data::TComponent* Target = nullptr;
    std::string noted;
    bool targetExistedWhenNoted = false;
    bool SetProperty(const std::string& name, const data::PropValue& v) override {
        if (name != "Target") return false;
        // Keeps just the name, since the component it refers to may not have been created yet.
        forms::propvalues::AsIdent(v, noted);
        // Looks the name up among the owner's components at this moment. In kForm the link comes
        // before Target1, so this gives false.
        targetExistedWhenNoted = Owner()->FindComponent(noted) != nullptr;
        return true;
    }
    // The second half of the reference: the reader calls it with the component found, after all of
    // them exist.
    bool ResolveReference(const std::string& name, data::TComponent* target) override {
        if (name != "Target") return false;
        Target = target;
        g_events.push_back("resolve " + Name());
        return true;
    }
    void Loaded() override {
        TComponent::Loaded();
        g_events.push_back("loaded " + Name());
    }
};

class TTestform : public forms::TForm {
public:
    // The class name given here selects the description, so the error tests can load other
    // resources with the same class.
    explicit TTestform(data::TComponent* owner, const std::string& cls = "TTestform")
        : TForm(owner) {
        // Classes and fields must be registered before InitInheritedComponent, which reads the
        // description and needs them to create the children and fill the pointers.
        RegisterClass<TBox>("TBox");
        RegisterClass<TMark>("TMark");
        RegisterClass<TLink>("TLink");
        RegisterField("Outer", Outer);
        RegisterField("Inner", Inner);
        RegisterField("Link1", Link1);
        InitInheritedComponent(cls);
    }
    const char* ClassName() const override { return "TTestform"; }
    TBox* Outer;
    TBox* Inner;
    TLink* Link1;
};

// Link1 names Target1 before that is created, and Mark1 follows Inner although it must end up
// ahead of it in the control list.
const char* kForm = R"(
object Testform: TTestform
  Caption = 'Test'
  Width = 300
  Height = 200
  object Outer: TBox
    Left = 1
    Top = 2
    object Inner: TBox
      Width = 10
    end
    object Mark1: TMark
    end
  end
  object Link1: TLink
    Target = Target1
  end
  object Target1: TBox
  end
end
)";

std::vector<std::string> Names(const std::vector<data::TComponent*>& list) {
    std::vector<std::string> out;
    for (auto* c : list) out.push_back(c->Name());
    return out;
}

}  // namespace

TEST(Reader, BuildsTheTreeInStoredOrderAndLoadsAfterChildren) {
    RegisterText("TTESTFORM", kForm);
    g_events.clear();
    auto form = std::make_unique<TTestform>(nullptr);

    EXPECT_EQ(form->Name(), "Testform");
    EXPECT_EQ(form->Caption, "Test");
    // The form owns every component directly, however deep its parent is, so the list is flat and
    // in order of creation.
    EXPECT_EQ(Names(form->Components()),
              (std::vector<std::string>{"Outer", "Inner", "Mark1", "Link1", "Target1"}));
    ASSERT_NE(form->Outer, nullptr);
    EXPECT_EQ(form->Outer->Parent(), form.get());
    EXPECT_EQ(form->Inner->Parent(), form->Outer);
    // Non-windowed children ahead of windowed ones.
    ASSERT_EQ(form->Outer->Controls().size(), 2u);
    EXPECT_EQ(form->Outer->Controls()[0]->Name(), "Mark1");
    EXPECT_EQ(form->Link1->Target, form->FindComponent("Target1"));
    EXPECT_FALSE(form->Link1->targetExistedWhenNoted);
    for (auto* c : form->Components()) EXPECT_FALSE(c->IsLoading()) << c->Name();

    // The three creations are Outer, Inner and Target1. A component gets its own properties before
    // its children are created, and the reference is resolved after the last creation but before
    // the first loaded step.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "create", "Outer.Left", "Outer.Top", "create", "Inner.Width",
                            "create", "resolve Link1", "loaded Inner", "loaded Outer",
                            "loaded Link1", "loaded Target1"}));
    // The form comes first, while inside it children come before their container.
    EXPECT_EQ(form->LoadedOrder(), (std::vector<std::string>{"Testform", "Inner", "Mark1",
                                                             "Outer", "Link1", "Target1"}));
}

TEST(Reader, FreesChildrenLastFirstThenTheOtherComponents) {
    RegisterText("TTESTFORM", kForm);
    std::vector<std::string> freed;
    forms::SetFreeObserver([&](data::TComponent* c) { freed.push_back(c->Name()); });
    delete new TTestform(nullptr);
    // The observer refers to the local list, so it is removed before that list goes out of scope.
    forms::SetFreeObserver(nullptr);
    // Controls go last first, each container reported ahead of its children: Outer holds Mark1 and
    // then Inner, so Inner goes first. Link1 is no control and follows after them.
    EXPECT_EQ(freed, (std::vector<std::string>{"Target1", "Outer", "Inner", "Mark1", "Link1"}));
}

TEST(Reader, FailuresAreClearExceptions) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    auto text = [](const char* t) {
        return forms::stream::WriteBinary(forms::stream::ParseText(t));
    };
    auto valid = text(kForm);
    std::vector<Case> cases = {
        {"bad signature", {'X', 'P', 'F', '0', 1, 'A', 0, 0, 0}, "Invalid stream format"},
        {"truncated", std::vector<std::uint8_t>(valid.begin(), valid.begin() + valid.size() / 2),
         "Invalid stream format"},
        {"unknown class", text("object T: TTestform\n object X: TNope\n end\nend"),
         "Class TNope not found"},
        {"unknown property", text("object T: TTestform\n object X: TBox\n Nope = 1\n end\nend"),
         "Error reading X.Nope: Property Nope does not exist"},
        {"duplicate name", text("object T: TTestform\n object X: TBox\n end\n object X: TBox\n "
                                "end\nend"),
         "A component named X already exists"},
    };
    for (const auto& c : cases) {
        RegisterBytes("TBROKENFORM", c.bytes);
        try {
            // The constructor reads the description and is expected to throw, so reaching the next
            // line is the failure.
            TTestform form(nullptr, "TBrokenform");
            ADD_FAILURE() << c.what;
        } catch (const forms::EReadError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        } catch (const forms::EFilerError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    forms::UnregisterResource("TBROKENFORM");
}

TEST(Reader, MissingResourceIsEResNotFound) {
    // Makes sure the name is unknown, whatever ran before.
    forms::UnregisterResource("TNOWHEREFORM");
    try {
        TTestform form(nullptr, "TNowhereform");
        FAIL();
    } catch (const forms::EResNotFound& e) {
        // The message has the class name as it was passed, not the upper-case resource name.
        EXPECT_EQ(e.Message(), "Resource TNowhereform not found");
        EXPECT_STREQ(e.ClassName(), "EResNotFound");
    }
}
