#pragma once
// The record of one scene of a location: what the scene is, how it is played
// and the player's progress in it. The book's template records come from the
// locations file; each profile saves its own copies. Escape and zoom
// sub-scenes are full records of their own.
#include "engine/core/xml/SerialXMLClass.h"

#include <map>
#include <memory>
#include <vector>

class Board;
class FindListEntry;
class Location;
class ScenePuzzle;

// m_Status.
constexpr int kSceneUnlocked = 0;
constexpr int kSceneInProgress = 1;
constexpr int kSceneLocked = 2;
constexpr int kSceneCompleted = 3;

class SceneInfo : public TolvEngine::SerialXMLClass {
public:
    using EntryList = std::vector<std::unique_ptr<FindListEntry>>;

    // For reading from a profile: everything zero, false, empty or null.
    SceneInfo();
    // For the locations file: the given names and the defaults of a new scene.
    SceneInfo(const TolvEngine::WString& name, const TolvEngine::WString& package, uint32_t number);
    ~SceneInfo() override;
    SceneInfo(const SceneInfo&) = delete;
    SceneInfo& operator=(const SceneInfo&) = delete;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    TolvEngine::WString GetName() const { return m_Name; }
    TolvEngine::WString GetPackage() const { return m_Package; }
    TolvEngine::WString GetAmbientFile() const { return m_AmbientFile; }
    TolvEngine::WString GetPuzzleName() const { return m_PuzzleName; }
    TolvEngine::WString GetBoardClass() const { return m_BoardClass; }
    TolvEngine::WString GetCentralPanel() const { return m_CentralPanel; }
    TolvEngine::WString GetButtonsUpperPanel() const { return m_ButtonsUpperPanel; }
    TolvEngine::WString GetButtonsDownPanel() const { return m_ButtonsDownPanel; }
    TolvEngine::WString GetLetter() const { return m_Letter; }
    void SetName(const TolvEngine::WString& value) { m_Name = value; }
    void SetPackage(const TolvEngine::WString& value) { m_Package = value; }
    void SetAmbientFile(const TolvEngine::WString& value) { m_AmbientFile = value; }
    void SetLetter(const TolvEngine::WString& value) { m_Letter = value; }
    void SetPuzzleName(const TolvEngine::WString& value) { m_PuzzleName = value; }
    void SetBoardClass(const TolvEngine::WString& value) { m_BoardClass = value; }
    void SetCentralPanel(const TolvEngine::WString& value) { m_CentralPanel = value; }
    void SetButtonsUpperPanel(const TolvEngine::WString& value) { m_ButtonsUpperPanel = value; }
    void SetButtonsDownPanel(const TolvEngine::WString& value) { m_ButtonsDownPanel = value; }
    void SetLocationTitle(const TolvEngine::WString& value) { m_LocationTitle = value; }
    void SetCategoryCount(const TolvEngine::WString& name, uint32_t count) { m_Categories[name] = count; }
    void SetSeasonedCategoryCount(const TolvEngine::WString& name, uint32_t count) {
        m_SeasonedCategories[name] = count;
    }

    // The counters of the current game mode.
    uint32_t GetItemsToWin() const;
    uint32_t GetInitialItemsToWin() const;
    // This scene's and, recursively, its zoom sub-scenes'.
    uint32_t GetTotalItemsToWin() const;
    // Not below 0; then tells the current board.
    void DecrementItemsToWin();
    // The icon of the escape sub-scene in progress, following the chain.
    int32_t GetActiveIcon() const;
    TolvEngine::WString GetLocationTitle() const;

    // Switching off deletes the data store.
    void SetHasDataStore(bool has);
    // Takes ownership (replacing a previous store) and sets the flag.
    void SetDataStore(TolvEngine::SerialXMLClass* store);
    TolvEngine::SerialXMLClass* GetDataStore() const { return m_DataStore.get(); }
    SceneInfo* GetEscapeInfo() const { return m_EscapeInfo.get(); }
    // Takes ownership; sets m_HasEscape.
    void SetEscapeInfo(SceneInfo* escape);

    void ClearFindLists(bool keepBluebirds);
    FindListEntry* FindListEntryById(const TolvEngine::WString& id) const;
    FindListEntry* FindTokenEntryById(const TolvEngine::WString& id) const;
    // Removes and deletes the first entry of m_FindList with entry's id.
    void RemoveFindListEntry(const FindListEntry* entry);
    bool HasBluebirdsLeft() const;

    // Takes ownership.
    void AddZoomInfo(SceneInfo* scene);
    SceneInfo* FindZoomInfo(const TolvEngine::WString& name) const;
    void SetTransitions(const std::vector<TolvEngine::WString>& transitions) { m_Transitions = transitions; }

    // At board set-up: the puzzle in use (a new one when there is none) is
    // made ready for the board.
    void AttachPuzzle(Board* board);
    ScenePuzzle* GetPuzzle() const { return m_Puzzle; }
    // Resets this profile copy from the book's template of the same scene.
    void CopyFromTemplate(const SceneInfo& source);
    // A new record with the source's description and progress and the same
    // location; find lists, puzzle and data store start empty. The caller owns it.
    SceneInfo* Clone() const;

    Location* GetLocation() const { return m_location; }
    void SetLocation(Location* location) { m_location = location; }

    TolvEngine::WString m_Name;
    TolvEngine::WString m_Package;
    uint32_t m_Number = 0;
    int32_t m_Status = 0;
    int32_t m_WinProgress = 0;
    int32_t m_CircleIcon = 0;
    int32_t m_CircleAfterLetterIcon = 0;
    int32_t m_OrderMode = 0;
    int32_t m_EncryptMode = 0;
    int32_t m_Type = 0;
    int32_t m_CompleteMessageType = 0;
    uint32_t m_ItemsToWin = 0;
    uint32_t m_SeasonedItemsToWin = 0;
    uint32_t m_InitialItemsToWin = 0;
    uint32_t m_SeasonedInitialItemsToWin = 0;
    uint32_t m_ObjectiveFrame = 0;
    uint32_t m_Easy = 0;
    uint32_t m_SeasonedEasy = 0;
    uint32_t m_Hard = 0;
    uint32_t m_SeasonedHard = 0;
    uint32_t m_Normal = 0;
    uint32_t m_Special = 0;
    std::map<TolvEngine::WString, uint32_t> m_Categories;
    std::map<TolvEngine::WString, uint32_t> m_SeasonedCategories;
    EntryList m_FindList;
    EntryList m_FindListTokens;
    EntryList m_BluebirdList;
    EntryList m_CouponsList;
    TolvEngine::WString m_PuzzleName;
    bool m_HideInactiveItems = false;
    bool m_HideInactiveTokens = false;
    bool m_IsEscape = false;
    bool m_HasEscape = false;
    bool m_HintAllow = false;
    bool m_DicesAllow = false;
    bool m_CouponsAllow = false;
    bool m_HasSNFItemsInPopup = false;
    bool m_IsSNFDisabled = false;
    bool m_IsSNFCouponsDisabled = false;
    bool m_IsSNFDiecesDisabled = false;
    TolvEngine::WString m_AmbientFile;
    bool m_TimeOff = false;
    bool m_NeedToShowLetter = false;
    TolvEngine::WString m_Letter;
    int32_t m_MaxInventory = 0;
    std::vector<std::unique_ptr<SceneInfo>> m_ZoomInfos;
    bool m_HasDataStore = false;
    TolvEngine::WString m_CentralPanel;
    TolvEngine::WString m_ButtonsUpperPanel;
    TolvEngine::WString m_ButtonsDownPanel;
    TolvEngine::WString m_LocationTitle;
    TolvEngine::WString m_LocationTitleFinished;
    TolvEngine::WString m_BoardClass;
    std::vector<TolvEngine::WString> m_Transitions;

private:
    // The puzzle in use: the owned puzzle, or null once forgotten.
    ScenePuzzle* m_Puzzle = nullptr;
    std::unique_ptr<ScenePuzzle> m_ownedPuzzle;
    std::unique_ptr<SceneInfo> m_EscapeInfo;
    std::unique_ptr<TolvEngine::SerialXMLClass> m_DataStore;
    Location* m_location = nullptr;
};
