#pragma once
// The map-colouring mini-games: a picture cut into numbered pieces, coloured
// by carrying paint tubes over them; no two neighbours may share a colour.
// PaintBoard holds the rules; PaintAlmondsBoard and PaintCakeBoard supply the
// picture, its pieces and neighbour graph and the tubes.
#include "game/minigames/MinigameBoard.h"

#include <cstdint>
#include <memory>
#include <vector>

class PaintArea;
class PaintTube;

class PaintBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(PaintBoard)
    TOLV_DECLARE_LUA_CLASS(PaintBoard)

public:
    // The state a solved picture enters.
    static constexpr int32_t kStateSolved = 103;

    PaintBoard();
    ~PaintBoard() override;

    void Skip() override;
    bool IsMinigame() override { return true; }
    void Update() override;
    void OnEnterState(int32_t state) override;
    void OnUpdateState(int32_t state) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle, int32_t) override {}
    void OnMouseEnter(TolvEngine::InstanceHandle handle) override;
    void OnMouseMove(TolvEngine::InstanceHandle handle) override;
    void OnButtonClick(TolvEngine::Button* button) override;

    virtual void BuildBoard() {}
    virtual bool IsSolved() const;
    virtual void DropColour();
    virtual void UpdateDragHighlight();
    virtual void ArrangeTubes() {}
    virtual PaintTube* FindTube(const TolvEngine::WString& name) const;
    virtual void ClearAll();

    PaintArea* GetArea() const { return m_area.get(); }
    PaintTube* GetHeldTube() const { return m_held; }
    const std::vector<std::unique_ptr<PaintTube>>& GetTubes() const { return m_tubes; }
    bool IsBuilt() const { return m_built; }

protected:
    // The steps both pictures share, with their own names.
    void Build(const TolvEngine::WString& mainName, std::unique_ptr<PaintArea> area,
               const std::vector<const char16_t*>& tubes);
    // Draws the tubes in that order, the last on top.
    void StackTubes(const std::vector<const char16_t*>& order);
    // Builds once the main movie has loaded. The main movie is the board movie's
    // child, whose load reaches the board only once the board handles its events.
    void BuildOnLoad(const TolvEngine::InstanceHandle& loaded, const TolvEngine::WString& mainName);
    void PutTubeBack();
    void SetClearEnabled(bool on);
    void OpenPhoneCall();

    std::unique_ptr<PaintArea> m_area;
    std::vector<std::unique_ptr<PaintTube>> m_tubes;
    TolvEngine::InstanceHandle m_mainMovie, m_clearButton, m_background;
    PaintTube* m_held = nullptr;
    bool m_phoneCalled = false;
    bool m_repickGuard = false;
    bool m_built = false;
};

class PaintAlmondsBoard : public PaintBoard {
    TOLV_DECLARE_RCLASS(PaintAlmondsBoard)
    TOLV_DECLARE_LUA_CLASS(PaintAlmondsBoard)

public:
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void BuildBoard() override;
    void ArrangeTubes() override;
};

class PaintCakeBoard : public PaintBoard {
    TOLV_DECLARE_RCLASS(PaintCakeBoard)
    TOLV_DECLARE_LUA_CLASS(PaintCakeBoard)

public:
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void BuildBoard() override;
    void ArrangeTubes() override;
};
