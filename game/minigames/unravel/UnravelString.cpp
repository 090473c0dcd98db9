/*
 * Holds one strand's state and its reaction to the mouse. The board asks CanBeRemoved on a click
 * and calls Remove when the answer is yes. Since a frame may show other pictures, the hit tests
 * are set again after a frame change by walking the whole tree of child movies.
 */
#include "game/minigames/unravel/UnravelString.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/Instance_Image.h"
#include "game/minigames/unravel/UnravelBoard.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(UnravelString, "UnravelString", Instance_Movie, &CreateNew<UnravelString>,
                          u"UnravelString")

const LuaClassSpec& UnravelString::GetLuaClassSpec() {
    static const LuaClassSpec desc{"UnravelString", {&Instance_Movie::GetLuaClassName}, {},
                                   &LuaClass<UnravelString>::ConstructFromLua};
    return desc;
}

namespace {

// The name is lowercased first, so "Vine_S.PNG" counts too.
bool IsShadowName(const WString& name) {
    const WString lower = ToLowerCopy(name);
    const auto endsWith = [&lower](WStringView tail) {
        return lower.size() >= tail.size() && WStringView(lower).substr(lower.size() - tail.size()) == tail;
    };
    if (endsWith(u"_s.png")) return true;
    // "_s<digit>.png".
    if (lower.size() < 7 || !endsWith(u".png")) return false;
    // In "vine_s3.png", 11 characters long, this is index 4, where "_s" starts, and the digit is
    // at index 6. The size check above keeps the subtraction from wrapping below zero.
    const size_t at = lower.size() - 7;
    return lower.compare(at, 2, u"_s") == 0 && lower[at + 2] >= u'0' && lower[at + 2] <= u'9';
}

void SetHitTestsBelow(Instance_Movie& movie) {
    for (Instance_Base* child : movie.Children()) {
        // Each image keeps its own threshold; only the kind of test changes.
        if (auto* image = dynamic_cast<Instance_Image*>(child))
            image->SetHitTest(IsShadowName(image->GetName()) ? kHitTestNone : kHitTestNonAlpha,
                              image->GetHitTestThreshold());
        if (auto* sub = dynamic_cast<Instance_Movie*>(child)) SetHitTestsBelow(*sub);
    }
}

} // namespace

bool UnravelString::CanBeRemoved() const {
    int present = 0;
    // Counting stops at the second present crosser. Three crossers with two of them gone leave
    // one, so the strand is free; a crosser linked twice counts twice.
    for (const UnravelString* crosser : m_crossers)
        if (crosser->m_present && ++present > 1) return false;
    return true;
}

void UnravelString::Remove() {
    if (m_board && !m_board->IsLoading()) m_board->PlaySound(u"mg_vine_dissapears");
    m_present = false;
    SetVisible(false);
    SetInputEnabled(false);
}

void UnravelString::SetHitTests() { SetHitTestsBelow(*this); }

void UnravelString::ShowFrame(int32_t frame) {
    SetFrame(frame);
    SetHitTests();
}
