/*
 * Builds a small live engine world in memory for puzzle tests, with managers, a root movie, a
 * "board" child below it and a puzzle tied to a recording board. The movie helpers register a
 * timeline length before they create a movie, LoadText hands parsed XML to the puzzle, and Start
 * steps the scene before linking. What the puzzle asks of the board gathers in one log string,
 * which Take returns and empties. The set-up and teardown order matters, because the clock and the
 * timeline source are installed as global hooks.
 */
#include "tests/game/puzzles/PuzzleTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PuzzleItem.h"

namespace puzzletest {

TOLV_IMPLEMENT_RINSTANCECLASS(BoxMovie, "PuzzleTestBox", Instance_Movie, &CreateNew<BoxMovie>, nullptr, nullptr)

Instance_Base* Definitions::CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) {
    // A class given by the caller wins. The map is consulted only when c is null, and
    // Instance_Movie is used when record is still null after that.
    RInstanceClass* record = c;
    if (auto it = classes.find(definition); !record && it != classes.end())
        record = RInstanceClass::Cast(RClass::FindClass(it->second.c_str()));
    if (!record) record = RInstanceClass::Cast(Instance_Movie::GetStaticClass());
    RObject* object = record->CreateObject();
    auto* instance = dynamic_cast<Instance_Base*>(object);
    // The new object has no other owner yet, so one that is not an Instance_Base is deleted here
    // and the caller gets null.
    if (!instance) {
        RObject::Delete(object);
        return nullptr;
    }
    instance->Init(name);
    instance->SetDefinitionName(definition);
    return instance;
}

void RecordingBoard::StartCarryItem(PuzzleItem* item, PopupActiveZone*) {
    // Only held changes: an item that is carried can stay in the inventory vector too.
    held = item;
    Note("carry:" + WideToUtf8(item->GetId()));
}

void RecordingBoard::AddInventoryItem(PuzzleItem* item) {
    item->SetState(kItemInInventory);
    inventory.push_back(item);
    Note("take:" + WideToUtf8(item->GetId()));
}

void RecordingBoard::RemoveInventoryItem(PuzzleItem* item) {
    // Drops every copy of the item, since AddInventoryItem does not check for duplicates. The call
    // is logged even if nothing was erased.
    std::erase(inventory, item);
    if (held == item) held = nullptr;
    Note("eat:" + WideToUtf8(item->GetId()));
}

void RecordingBoard::ShowHint(PopupActiveZone* zone) { Note("hint:" + WideToUtf8(zone->GetId())); }

PuzzleTest::PuzzleTest() {
    // Installed before any manager is built, so time read during set-up comes from the manual
    // clock.
    platform::SetClock(&clock);
    lua = std::make_unique<LuaMgr2>();
    EXPECT_TRUE(lua->Init());
    time = std::make_unique<TimeManager>();
    registry = std::make_unique<InstanceRegistry>();
    registry->SetDefinitions(&definitions);
    SetMovieTimelineSource(&timelines);
    // The map is searched on each request, so a test can add files after construction. A name it
    // lacks reports failure.
    cache = std::make_unique<XmlDocumentCache>([this](const WString& name, std::vector<uint8_t>& content) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        content.assign(it->second.begin(), it->second.end());
        return true;
    });
    root = std::make_unique<Instance_Movie>();
    root->Init(u"root");
    registry->RegisterInstance(root.get());
    board.movie = root->CreateEmptyInstance(u"board").GetMovie<Instance_Movie>();
    puzzle = std::make_unique<Puzzle>();
    puzzle->SetBoard(&board);
    board.puzzle = puzzle.get();
}

PuzzleTest::~PuzzleTest() {
    // Reset by hand because members die after this body, when the timeline source and clock are
    // already null. The puzzle goes before the movies it works on.
    puzzle.reset();
    root.reset();
    SetMovieTimelineSource(nullptr);
    cache.reset();
    registry.reset();
    time.reset();
    lua.reset();
    platform::SetClock(nullptr);
}

Popup* PuzzleTest::AddPopup(const char16_t* name, uint32_t frames) {
    // The length must be there before the movie is created. Reusing a name overwrites the earlier
    // length.
    timelines.timelines[name].length = frames;
    Instance_Base* child = nullptr;
    board.movie->CreateChildInstance(name, name, true, RInstanceClass::Cast(Popup::GetStaticClass()), &child);
    return dynamic_cast<Popup*>(child);
}

BoxMovie* PuzzleTest::AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h,
                             uint32_t frames) {
    // The prefix keeps timelines apart: a box "door" uses "box_door", so a popup "door" keeps its
    // own length.
    const WString definition = WString(u"box_") + name;
    timelines.timelines[definition].length = frames;
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(definition, name, true, RInstanceClass::Cast(BoxMovie::GetStaticClass()), &child);
    auto* box = dynamic_cast<BoxMovie*>(child);
    if (!box) return nullptr;
    box->width = w;
    box->height = h;
    box->SetPosition(x, y);
    return box;
}

bool PuzzleTest::LoadText(const std::string& xml) {
    XmlNode node;
    // False means either text that does not parse or a puzzle that refused to load.
    if (!node.Parse(xml.c_str(), false)) return false;
    return puzzle->Load(&node);
}

void PuzzleTest::Start() {
    // Loads take effect during this update, so it has to precede the linking.
    Step();
    puzzle->LinkAfterLoad();
    puzzle->ResumePopupAnimations();
}

std::string PuzzleTest::SavedText() {
    XmlNode holder(u"m_Puzzle");
    // An empty result means the save failed or wrote no PUZZLE element.
    if (!puzzle->SaveXML(&holder)) return {};
    const XmlNode* element = holder.FindChild(u"PUZZLE");
    return element ? WideToUtf8(element->ToString()) : std::string();
}

} // namespace puzzletest
