/*
 * Keeps the state of one scene: status, counters, find lists, puzzle, and nested SceneInfo objects
 * for its zoom scenes and its escape scene. Saving, loading, cloning and copying from a template
 * go down into those nested scenes by recursion. Clone builds a new scene, while CopyFromTemplate
 * resets an existing one in place. Item counters exist twice, and IsSeasonedTravelerMode picks the
 * pair by the current profile at each call. m_Puzzle points to the puzzle in use and m_ownedPuzzle
 * holds the one made here; a null m_Puzzle makes AttachPuzzle create a new one.
 */
#include "game/shell/records/SceneInfo.h"

#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/RecordLimits.h"
#include "game/shell/records/RecordsHost.h"
#include "game/shell/records/SavedMaps.h"
#include "game/shell/records/ScenePuzzle.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

// Icon of a scene's sign until the locations file says otherwise: the lock.
constexpr int32_t kDefaultCircleIcon = 5;
// The hidden-object scene-complete message.
constexpr int32_t kDefaultCompleteMessageType = 1;

const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}

void WriteEntries(const SceneInfo::EntryList& list, const char16_t* name, XmlNode* node) {
    SerialXMLClass::WriteObjectList(list, name, node);
}

// One entry per child of the list element, whatever the child's name.
void ReadEntries(SceneInfo::EntryList& list, const char16_t* name, const XmlNode* node) {
    // No element leaves the list as it was. Entries are appended to what the list already holds.
    const XmlNode* element = Child(node, name);
    if (!element) return;
    const auto& children = element->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxSavedListItems, name);
    for (size_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<FindListEntry>();
        entry->LoadXML(children[i]);
        list.push_back(std::move(entry));
    }
}

// The first match wins. The pointer belongs to the list and dies with its entry.
FindListEntry* FindById(const SceneInfo::EntryList& list, const WString& id) {
    for (const auto& entry : list)
        if (entry->m_ID == id) return entry.get();
    return nullptr;
}

} // namespace

SceneInfo::SceneInfo() = default;

// Sets the values a newly defined scene starts with: the lock on both icons, the default message,
// dices and coupons allowed. Clone also builds its copy through this and then overwrites those
// values, while LoadXML makes nested scenes with the default constructor.
SceneInfo::SceneInfo(const WString& name, const WString& package, uint32_t number)
    : m_Name(name), m_Package(package), m_Number(number), m_CircleIcon(kDefaultCircleIcon),
      m_CircleAfterLetterIcon(kDefaultCircleIcon), m_CompleteMessageType(kDefaultCompleteMessageType),
      m_DicesAllow(true), m_CouponsAllow(true) {}

SceneInfo::~SceneInfo() = default;

// Fails only for a null node. The element names must match those LoadXML looks up.
bool SceneInfo::SaveXML(XmlNode* node) const {
    if (!node) return false;
    WriteStringMember(m_Name, u"m_Name", node);
    WriteStringMember(m_Package, u"m_Package", node);
    WriteUIntMember(m_Number, u"m_Number", node);
    WriteIntMember(m_Status, u"m_Status", node);
    WriteIntMember(m_WinProgress, u"m_WinProgress", node);
    WriteIntMember(m_CircleIcon, u"m_CircleIcon", node);
    WriteIntMember(m_CircleAfterLetterIcon, u"m_CircleAfterLetterIcon", node);
    WriteIntMember(m_OrderMode, u"m_OrderMode", node);
    WriteIntMember(m_EncryptMode, u"m_EncryptMode", node);
    WriteIntMember(m_Type, u"m_Type", node);
    WriteIntMember(m_CompleteMessageType, u"m_CompleteMessageType", node);
    WriteUIntMember(m_ItemsToWin, u"m_ItemsToWin", node);
    WriteUIntMember(m_SeasonedItemsToWin, u"m_SeasonedItemsToWin", node);
    WriteUIntMember(m_InitialItemsToWin, u"m_InitialItemsToWin", node);
    WriteUIntMember(m_SeasonedInitialItemsToWin, u"m_SeasonedInitialItemsToWin", node);
    WriteUIntMember(m_ObjectiveFrame, u"m_ObjectiveFrame", node);
    WriteUIntMember(m_Easy, u"m_Easy", node);
    WriteUIntMember(m_SeasonedEasy, u"m_SeasonedEasy", node);
    WriteUIntMember(m_Hard, u"m_Hard", node);
    WriteUIntMember(m_SeasonedHard, u"m_SeasonedHard", node);
    WriteUIntMember(m_Normal, u"m_Normal", node);
    WriteUIntMember(m_Special, u"m_Special", node);
    WriteSavedMap(m_Categories, u"m_Categories", node);
    WriteSavedMap(m_SeasonedCategories, u"m_SeasonedCategories", node);
    WriteEntries(m_FindList, u"m_FindList", node);
    WriteEntries(m_FindListTokens, u"m_FindListTokens", node);
    WriteEntries(m_BluebirdList, u"m_BluebirdList", node);
    WriteEntries(m_CouponsList, u"m_CouponsList", node);
    WriteStringMember(m_PuzzleName, u"m_PuzzleName", node);
    // The element is written even without a puzzle and then stays empty.
    XmlNode* puzzle = XmlNode::CreateChild(u"m_Puzzle", node);
    if (m_Puzzle) m_Puzzle->SaveXML(puzzle);
    WriteBoolMember(m_HideInactiveItems, u"m_HideInactiveItems", node);
    WriteBoolMember(m_HideInactiveTokens, u"m_HideInactiveTokens", node);
    WriteBoolMember(m_IsEscape, u"m_IsEscape", node);
    WriteBoolMember(m_HasEscape, u"m_HasEscape", node);
    // Also written for a scene without an escape, so the element proves nothing by itself; LoadXML
    // goes by m_HasEscape.
    XmlNode* escape = XmlNode::CreateChild(u"m_EscapeInfo", node);
    if (m_EscapeInfo) m_EscapeInfo->SaveXML(escape);
    WriteBoolMember(m_HintAllow, u"m_HintAllow", node);
    WriteBoolMember(m_DicesAllow, u"m_DicesAllow", node);
    WriteBoolMember(m_CouponsAllow, u"m_CouponsAllow", node);
    WriteBoolMember(m_HasSNFItemsInPopup, u"m_HasSNFItemsInPopup", node);
    WriteBoolMember(m_IsSNFDisabled, u"m_IsSNFDisabled", node);
    WriteBoolMember(m_IsSNFCouponsDisabled, u"m_IsSNFCouponsDisabled", node);
    WriteBoolMember(m_IsSNFDiecesDisabled, u"m_IsSNFDiecesDisabled", node);
    WriteStringMember(m_AmbientFile, u"m_AmbientFile", node);
    WriteBoolMember(m_TimeOff, u"m_TimeOff", node);
    WriteBoolMember(m_NeedToShowLetter, u"m_NeedToShowLetter", node);
    WriteStringMember(m_Letter, u"m_Letter", node);
    WriteIntMember(m_MaxInventory, u"m_MaxInventory", node);
    WriteObjectList(m_ZoomInfos, u"m_ZoomInfos", node);
    WriteBoolMember(m_HasDataStore, u"m_HasDataStore", node);
    WritePolymorphic(u"m_DataStore", node, m_DataStore.get());
    WriteStringMember(m_CentralPanel, u"m_CentralPanel", node);
    WriteStringMember(m_ButtonsUpperPanel, u"m_ButtonsUpperPanel", node);
    WriteStringMember(m_ButtonsDownPanel, u"m_ButtonsDownPanel", node);
    WriteStringMember(m_LocationTitle, u"m_LocationTitle", node);
    WriteStringMember(m_LocationTitleFinished, u"m_LocationTitleFinished", node);
    WriteStringMember(m_BoardClass, u"m_BoardClass", node);
    XmlNode* transitions = XmlNode::CreateChild(u"m_Transitions", node);
    for (size_t i = 0; i < m_Transitions.size(); ++i)
        WriteStringMember(m_Transitions[i], ItemName(u"m_Transitions", i), transitions);
    return true;
}

// Meant for a freshly made scene: find lists, zoom scenes and transitions are appended, not
// replaced, so a second load into the same object would double them.
bool SceneInfo::LoadXML(const XmlNode* node) {
// Builds the element name from the member: TOLV_READ(Int, m_Status) becomes
// ReadIntMember(m_Status, u"m_Status", Child(node, u"m_Status")). Renaming a member therefore
// changes the name looked up in saved files, and SaveXML has to follow.
#define TOLV_READ(Kind, member) Read##Kind##Member(member, u## #member, Child(node, u## #member))
    TOLV_READ(String, m_Name);
    TOLV_READ(String, m_Package);
    TOLV_READ(UInt, m_Number);
    TOLV_READ(Int, m_Status);
    TOLV_READ(Int, m_WinProgress);
    TOLV_READ(Int, m_CircleIcon);
    TOLV_READ(Int, m_CircleAfterLetterIcon);
    TOLV_READ(Int, m_OrderMode);
    TOLV_READ(Int, m_EncryptMode);
    TOLV_READ(Int, m_Type);
    TOLV_READ(Int, m_CompleteMessageType);
    TOLV_READ(UInt, m_ItemsToWin);
    TOLV_READ(UInt, m_SeasonedItemsToWin);
    TOLV_READ(UInt, m_InitialItemsToWin);
    TOLV_READ(UInt, m_SeasonedInitialItemsToWin);
    TOLV_READ(UInt, m_ObjectiveFrame);
    TOLV_READ(UInt, m_Easy);
    TOLV_READ(UInt, m_SeasonedEasy);
    TOLV_READ(UInt, m_Hard);
    TOLV_READ(UInt, m_SeasonedHard);
    TOLV_READ(UInt, m_Normal);
    TOLV_READ(UInt, m_Special);
    ReadSavedMap(m_Categories, u"m_Categories", node);
    ReadSavedMap(m_SeasonedCategories, u"m_SeasonedCategories", node);
    ReadEntries(m_FindList, u"m_FindList", node);
    ReadEntries(m_FindListTokens, u"m_FindListTokens", node);
    ReadEntries(m_BluebirdList, u"m_BluebirdList", node);
    ReadEntries(m_CouponsList, u"m_CouponsList", node);
    TOLV_READ(String, m_PuzzleName);
    // Every record read from a profile gets a puzzle of its own.
    m_ownedPuzzle.reset(CreateScenePuzzle());
    // m_Puzzle only borrows the object that m_ownedPuzzle holds, so it must be set again whenever
    // the owner is reset.
    m_Puzzle = m_ownedPuzzle.get();
    if (const XmlNode* puzzle = Child(node, u"m_Puzzle")) m_Puzzle->LoadXML(puzzle);
    TOLV_READ(Bool, m_HideInactiveItems);
    TOLV_READ(Bool, m_HideInactiveTokens);
    TOLV_READ(Bool, m_IsEscape);
    TOLV_READ(Bool, m_HasEscape);
    // The flag has to be read before this test. Testing for the element instead would give each
    // loaded scene an escape, since SaveXML always writes one.
    if (m_HasEscape) {
        m_EscapeInfo = std::make_unique<SceneInfo>();
        m_EscapeInfo->LoadXML(Child(node, u"m_EscapeInfo"));
    }
    TOLV_READ(Bool, m_HintAllow);
    TOLV_READ(Bool, m_DicesAllow);
    TOLV_READ(Bool, m_CouponsAllow);
    TOLV_READ(Bool, m_HasSNFItemsInPopup);
    TOLV_READ(Bool, m_IsSNFDisabled);
    TOLV_READ(Bool, m_IsSNFCouponsDisabled);
    TOLV_READ(Bool, m_IsSNFDiecesDisabled);
    TOLV_READ(String, m_AmbientFile);
    TOLV_READ(Bool, m_TimeOff);
    TOLV_READ(Bool, m_NeedToShowLetter);
    TOLV_READ(String, m_Letter);
    TOLV_READ(Int, m_MaxInventory);
    if (const XmlNode* zooms = Child(node, u"m_ZoomInfos")) {
        const auto& children = zooms->GetChildren();
        const size_t count = CapSavedCount(children.size(), kMaxSavedListItems, u"m_ZoomInfos");
        for (size_t i = 0; i < count; ++i) {
            // A zoom scene is a full record read by this same method, so it may have zoom scenes
            // of its own, each list with its own cap.
            auto zoom = std::make_unique<SceneInfo>();
            zoom->LoadXML(children[i]);
            m_ZoomInfos.push_back(std::move(zoom));
        }
    }
    // Read into a local so that the member changes through SetHasDataStore, together with the
    // store. It starts from the present flag.
    bool hasDataStore = m_HasDataStore;
    ReadBoolMember(hasDataStore, u"m_HasDataStore", Child(node, u"m_HasDataStore"));
    if (hasDataStore) {
        SerialXMLClass* store = nullptr;
        ReadPolymorphic(store, u"m_DataStore", node);
        // ReadPolymorphic hands back a raw pointer, and m_DataStore takes it over, deleting any
        // earlier store.
        m_DataStore.reset(store);
    }
    // Comes after the store is in place: with true it just sets the flag, with false it also drops
    // a store left from before.
    SetHasDataStore(hasDataStore);
    TOLV_READ(String, m_CentralPanel);
    TOLV_READ(String, m_ButtonsUpperPanel);
    TOLV_READ(String, m_ButtonsDownPanel);
    TOLV_READ(String, m_LocationTitle);
    TOLV_READ(String, m_LocationTitleFinished);
    TOLV_READ(String, m_BoardClass);
#undef TOLV_READ
    if (const XmlNode* transitions = Child(node, u"m_Transitions")) {
        const auto& children = transitions->GetChildren();
        const size_t count = CapSavedCount(children.size(), kMaxSavedListItems, u"m_Transitions");
        // Transitions are taken by position, so they keep the order in which SaveXML wrote them.
        for (size_t i = 0; i < count; ++i) {
            WString name;
            ReadStringMember(name, u"m_Transitions", children[i]);
            m_Transitions.push_back(std::move(name));
        }
    }
    return true;
}

// The mode is that of the current profile, not something the scene stores, so a template scene
// also answers for the mode being played.
uint32_t SceneInfo::GetItemsToWin() const {
    return IsSeasonedTravelerMode() ? m_SeasonedItemsToWin : m_ItemsToWin;
}

uint32_t SceneInfo::GetInitialItemsToWin() const {
    return IsSeasonedTravelerMode() ? m_SeasonedInitialItemsToWin : m_InitialItemsToWin;
}

// Adds the zoom scenes at all depths but not the escape scene. With 5 items here and zoom scenes
// of 2 and 3, the total is 10.
uint32_t SceneInfo::GetTotalItemsToWin() const {
    uint32_t total = GetItemsToWin();
    for (const auto& zoom : m_ZoomInfos) total += zoom->GetTotalItemsToWin();
    return total;
}

void SceneInfo::DecrementItemsToWin() {
    // A reference, so the decrement lands in the member itself; the other mode's counter is
    // untouched.
    uint32_t& counter = IsSeasonedTravelerMode() ? m_SeasonedItemsToWin : m_ItemsToWin;
    // The counter is unsigned, and going below 0 would wrap to 4294967295. At 0 it stays there,
    // and the host is still told.
    if (counter > 0) --counter;
    GetRecordsHost().OnItemsToWinDecremented();
}

// Follows escape scenes for as long as the next one is in progress. If scene A has escape B in
// progress and B has none, the icon is B's; once B is completed it is A's again. Both the flag and
// the pointer are tested because CopyFromTemplate can set the flag on a scene that has no escape
// object.
int32_t SceneInfo::GetActiveIcon() const {
    const SceneInfo* scene = this;
    while (scene->m_HasEscape && scene->m_EscapeInfo && scene->m_EscapeInfo->m_Status == kSceneInProgress)
        scene = scene->m_EscapeInfo.get();
    return scene->m_CircleIcon;
}

WString SceneInfo::GetLocationTitle() const {
    return m_Status == kSceneCompleted ? m_LocationTitleFinished : m_LocationTitle;
}

// Clearing the flag deletes the store. Setting it creates none, so the flag can be true while the
// store is null.
void SceneInfo::SetHasDataStore(bool has) {
    if (!has) m_DataStore.reset();
    m_HasDataStore = has;
}

// Takes ownership of store and deletes the earlier one. The flag becomes true even for a null
// store.
void SceneInfo::SetDataStore(SerialXMLClass* store) {
    m_DataStore.reset(store);
    m_HasDataStore = true;
}

// Takes ownership of escape. Null removes the escape scene, and the flag follows the pointer,
// unlike in SetDataStore.
void SceneInfo::SetEscapeInfo(SceneInfo* escape) {
    m_EscapeInfo.reset(escape);
    m_HasEscape = escape != nullptr;
}

// The deleted entries take with them the pointers that FindListEntryById and FindTokenEntryById
// gave out.
void SceneInfo::ClearFindLists(bool keepBluebirds) {
    m_CouponsList.clear();
    m_FindList.clear();
    m_FindListTokens.clear();
    if (!keepBluebirds) m_BluebirdList.clear();
}

FindListEntry* SceneInfo::FindListEntryById(const WString& id) const { return FindById(m_FindList, id); }

FindListEntry* SceneInfo::FindTokenEntryById(const WString& id) const { return FindById(m_FindListTokens, id); }

// Matches by id, so the entry erased is the first with that id, which need not be the object
// passed in. When it is, the caller's pointer is dead afterwards. An unknown id changes nothing.
void SceneInfo::RemoveFindListEntry(const FindListEntry* entry) {
    if (!entry) return;
    const WString id = entry->m_ID; // entry may be the one deleted
    const auto found =
        std::find_if(m_FindList.begin(), m_FindList.end(), [&id](const auto& item) { return item->m_ID == id; });
    if (found != m_FindList.end()) m_FindList.erase(found);
}

// With dices not allowed the answer is false even if unfound bluebirds remain. An empty list also
// gives false.
bool SceneInfo::HasBluebirdsLeft() const {
    if (!m_DicesAllow) return false;
    return std::any_of(m_BluebirdList.begin(), m_BluebirdList.end(),
                       [](const auto& entry) { return !entry->m_Found; });
}

// Takes ownership of scene. Null is dropped here because the loops over m_ZoomInfos use their
// items without a test.
void SceneInfo::AddZoomInfo(SceneInfo* scene) {
    if (scene) m_ZoomInfos.emplace_back(scene);
}

// Looks at this scene's own zoom scenes, not at those nested deeper.
SceneInfo* SceneInfo::FindZoomInfo(const WString& name) const {
    for (const auto& zoom : m_ZoomInfos)
        if (zoom->m_Name == name) return zoom.get();
    return nullptr;
}

void SceneInfo::AttachPuzzle(Board* board) {
    // Has to be noted before a puzzle is made, as the board is told whether one was already there.
    // A scene just loaded from a profile has its puzzle, so it passes true; after CopyFromTemplate
    // the next call passes false.
    const bool inUse = m_Puzzle != nullptr;
    if (!inUse) {
        m_ownedPuzzle.reset(CreateScenePuzzle());
        m_Puzzle = m_ownedPuzzle.get();
    }
    m_Puzzle->AttachToBoard(board, inUse);
}

// Resets this scene in place from source. The nested scene objects stay where they are and just
// have their contents copied, so pointers to them remain good, while find lists, puzzle and data
// store start over.
void SceneInfo::CopyFromTemplate(const SceneInfo& source) {
    m_Name = source.m_Name;
    m_Package = source.m_Package;
    m_Number = source.m_Number;
    m_Status = source.m_Status;
    m_WinProgress = source.m_WinProgress;
    // The icon is resolved here: if the source's escape scene is in progress, its icon is the one
    // copied.
    m_CircleIcon = source.GetActiveIcon();
    m_CircleAfterLetterIcon = source.m_CircleAfterLetterIcon;
    m_OrderMode = source.m_OrderMode;
    m_EncryptMode = source.m_EncryptMode;
    m_Type = source.m_Type;
    m_CompleteMessageType = source.m_CompleteMessageType;
    // Only the counters of the mode being played go back.
    if (IsSeasonedTravelerMode()) {
        // The getters of source test the same mode, so they return its seasoned counters here and
        // its normal ones in the other branch. A seasoned game thus leaves m_ItemsToWin and
        // m_InitialItemsToWin as they were.
        m_SeasonedItemsToWin = source.GetItemsToWin();
        m_SeasonedInitialItemsToWin = source.GetInitialItemsToWin();
    } else {
        m_ItemsToWin = source.GetItemsToWin();
        m_InitialItemsToWin = source.GetInitialItemsToWin();
    }
    m_ObjectiveFrame = source.m_ObjectiveFrame;
    m_Easy = source.m_Easy;
    m_Hard = source.m_Hard;
    m_Normal = source.m_Normal;
    m_Special = source.m_Special;
    m_Categories = source.m_Categories;
    m_SeasonedCategories = source.m_SeasonedCategories;
    // The lists are emptied, bluebirds included, and not refilled from source.
    ClearFindLists(false);
    m_PuzzleName = source.m_PuzzleName;
    m_BoardClass = source.m_BoardClass;
    // Forgets the puzzle without deleting it. The next AttachPuzzle finds null, creates a new one
    // and frees the old one by resetting the owner. Until then SaveXML writes an empty m_Puzzle
    // element.
    m_Puzzle = nullptr;
    m_HideInactiveItems = source.m_HideInactiveItems;
    m_HideInactiveTokens = source.m_HideInactiveTokens;
    m_IsEscape = source.m_IsEscape;
    m_HasEscape = source.m_HasEscape;
    // Copied only when both sides have an escape object; none is created here.
    if (source.m_EscapeInfo && m_EscapeInfo) m_EscapeInfo->CopyFromTemplate(*source.m_EscapeInfo);
    m_HintAllow = source.m_HintAllow;
    m_DicesAllow = source.m_DicesAllow;
    m_CouponsAllow = source.m_CouponsAllow;
    m_HasSNFItemsInPopup = source.m_HasSNFItemsInPopup;
    m_IsSNFDisabled = source.m_IsSNFDisabled;
    m_IsSNFCouponsDisabled = source.m_IsSNFCouponsDisabled;
    m_IsSNFDiecesDisabled = source.m_IsSNFDiecesDisabled;
    m_AmbientFile = source.m_AmbientFile;
    m_TimeOff = source.m_TimeOff;
    m_NeedToShowLetter = source.m_NeedToShowLetter;
    m_Letter = source.m_Letter;
    m_MaxInventory = source.m_MaxInventory;
    // Zoom scenes are paired by name, each with its own recursive copy. One without a counterpart
    // in source keeps its state, and extra ones in source are not added.
    for (const auto& zoom : m_ZoomInfos)
        if (const SceneInfo* sourceZoom = source.FindZoomInfo(zoom->m_Name)) zoom->CopyFromTemplate(*sourceZoom);
    SetHasDataStore(false);
    m_CentralPanel = source.m_CentralPanel;
    m_ButtonsUpperPanel = source.m_ButtonsUpperPanel;
    m_ButtonsDownPanel = source.m_ButtonsDownPanel;
    // The title is resolved by the source's status: a completed source passes on its finished
    // title.
    m_LocationTitle = source.GetLocationTitle();
    m_Transitions = source.m_Transitions;
}

// The caller owns the result. Zoom and escape scenes are cloned as separate objects, so changes to
// the copy do not reach this scene's. Find lists, puzzle and data store are not carried over.
SceneInfo* SceneInfo::Clone() const {
    // Held by a unique_ptr until the end, so the partly filled copy is freed if a nested clone
    // throws.
    auto copy = std::make_unique<SceneInfo>(m_Name, m_Package, m_Number);
    copy->m_location = m_location;
    copy->m_Status = m_Status;
    copy->m_WinProgress = m_WinProgress;
    copy->m_CircleIcon = m_CircleIcon;
    copy->m_CircleAfterLetterIcon = m_CircleAfterLetterIcon;
    copy->m_OrderMode = m_OrderMode;
    copy->m_EncryptMode = m_EncryptMode;
    copy->m_Type = m_Type;
    copy->m_CompleteMessageType = m_CompleteMessageType;
    // Both modes' counters are copied here, whatever mode is being played, unlike in
    // CopyFromTemplate.
    copy->m_ItemsToWin = m_ItemsToWin;
    copy->m_SeasonedItemsToWin = m_SeasonedItemsToWin;
    copy->m_InitialItemsToWin = m_InitialItemsToWin;
    copy->m_SeasonedInitialItemsToWin = m_SeasonedInitialItemsToWin;
    copy->m_ObjectiveFrame = m_ObjectiveFrame;
    copy->m_Easy = m_Easy;
    copy->m_SeasonedEasy = m_SeasonedEasy;
    copy->m_Hard = m_Hard;
    copy->m_SeasonedHard = m_SeasonedHard;
    copy->m_Normal = m_Normal;
    copy->m_Special = m_Special;
    copy->m_Categories = m_Categories;
    copy->m_SeasonedCategories = m_SeasonedCategories;
    copy->m_PuzzleName = m_PuzzleName;
    copy->m_BoardClass = m_BoardClass;
    copy->m_HideInactiveItems = m_HideInactiveItems;
    copy->m_HideInactiveTokens = m_HideInactiveTokens;
    copy->m_HasEscape = m_HasEscape;
    copy->m_IsEscape = m_IsEscape;
    if (m_HasEscape && m_EscapeInfo) copy->m_EscapeInfo.reset(m_EscapeInfo->Clone());
    copy->m_HintAllow = m_HintAllow;
    copy->m_DicesAllow = m_DicesAllow;
    copy->m_CouponsAllow = m_CouponsAllow;
    copy->m_HasSNFItemsInPopup = m_HasSNFItemsInPopup;
    copy->m_IsSNFDisabled = m_IsSNFDisabled;
    copy->m_IsSNFCouponsDisabled = m_IsSNFCouponsDisabled;
    copy->m_IsSNFDiecesDisabled = m_IsSNFDiecesDisabled;
    copy->m_AmbientFile = m_AmbientFile;
    copy->m_TimeOff = m_TimeOff;
    copy->m_NeedToShowLetter = m_NeedToShowLetter;
    copy->m_Letter = m_Letter;
    copy->m_MaxInventory = m_MaxInventory;
    // Clone returns an object without an owner, and AddZoomInfo takes it over.
    for (const auto& zoom : m_ZoomInfos) copy->AddZoomInfo(zoom->Clone());
    copy->m_CentralPanel = m_CentralPanel;
    copy->m_ButtonsUpperPanel = m_ButtonsUpperPanel;
    copy->m_ButtonsDownPanel = m_ButtonsDownPanel;
    copy->m_LocationTitle = m_LocationTitle;
    copy->m_LocationTitleFinished = m_LocationTitleFinished;
    copy->m_Transitions = m_Transitions;
    return copy.release();
}
