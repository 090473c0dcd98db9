#pragma once
// The rub-away boards: the player picks up a tool and, holding the button,
// rubs dirt pictures away pixel by pixel; the tool's charge is spent by the
// distance rubbed. Won when nearly all dirt is gone, lost when the charge
// runs out first. The pictures are worked on in copies; the first state is
// written back when the board closes.
#include "game/minigames/MinigameBoard.h"

#include <vector>

class CleaningCentralPanel;
namespace TolvEngine {
class Instance_Image;
}

class ClearingBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(ClearingBoard)
    TOLV_DECLARE_LUA_CLASS(ClearingBoard)

public:
    static constexpr int kMaxLayers = 2;
    static constexpr uint32_t kDirtAlpha = 0x11, kRubAlpha = 0x10;
    static constexpr int32_t kUploadEvery = 5;

    ClearingBoard();

    void OnStart() override;
    void Close(bool toAnotherBoard) override;
    void Skip() override;
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(TolvEngine::InstanceHandle handle, int32_t button) override { Board::OnMouseUp(handle, button); }
    void OnUpdateState(int32_t state) override;
    void OnEffectDeath(TolvEngine::Instance_Effect* effect) override;

    virtual int GetLayerCount() { return 2; }
    virtual int32_t GetToolCharge() { return int32_t(m_chargeFactor * 5000); }
    virtual int GetBrushRadius() { return 50; }
    virtual void BuildLayers();
    virtual bool IsOnToolRest(float x, float y);
    virtual void MoveToolToCursor();
    // The game panel's central panel (looked up until found).
    virtual CleaningCentralPanel* FindCentralPanel();
    // Instance_Image's pixel reading and writing.
    virtual bool ReadPicture(TolvEngine::Instance_Image* image, uint32_t& width, uint32_t& height,
                             std::vector<uint32_t>& pixels);
    virtual void WritePicture(TolvEngine::Instance_Image* image, const std::vector<uint32_t>& pixels, int32_t width,
                              int32_t height);

    void Rub();
    void UpdateProgress();
    void StartDragSound();
    void StopDragSound();

    int32_t GetKind() const { return m_kind; }
    int32_t GetDirtLeft() const { return m_dirtLeft; }
    int32_t GetDirtTotal() const { return m_dirtTotal; }
    float GetChargeLeft() const { return m_chargeLeft; }
    float GetChargeFactor() const { return m_chargeFactor; }
    bool IsToolHeld() const { return m_toolHeld; }
    bool IsButtonDown() const { return m_buttonDown; }
    bool IsFinished() const { return m_finished; }
    int32_t GetCleared() const { return m_cleared; }
    const std::vector<uint32_t>& GetLayerPixels(int i) const { return m_pixels[i]; }
    const std::vector<uint32_t>& GetMaskPixels() const { return m_maskPixels; }

protected:
    TolvEngine::WString DragSound() const;
    // The cursor in the layer picture's coordinates, plus the tip offset.
    TolvEngine::Point2 LayerPoint(int i);
    TolvEngine::Instance_Image* LayerImage(int i) const;
    TolvEngine::Instance_Image* MaskImage() const;

    float m_chargeFactor = 4.0f;
    float m_homeX = 0, m_homeY = 0;
    TolvEngine::InstanceHandle m_tool, m_heldTool;
    TolvEngine::InstanceHandle m_layers[kMaxLayers];
    TolvEngine::InstanceHandle m_mask;
    bool m_buttonDown = false;
    std::vector<uint32_t> m_pixels[kMaxLayers];
    std::vector<uint32_t> m_maskPixels;
    int32_t m_maskWidth = 0, m_maskHeight = 0;
    std::vector<uint32_t> m_saved[kMaxLayers];
    int32_t m_widths[kMaxLayers] = {}, m_heights[kMaxLayers] = {};
    float m_chargeLeft = 0;
    float m_lastX[kMaxLayers] = {}, m_lastY[kMaxLayers] = {};
    int32_t m_dirtLeft = 0, m_dirtTotal = 0;
    float m_tipX = 0, m_tipY = 0;
    bool m_toolHeld = false;
    int32_t m_uploadCountdown = 0;
    CleaningCentralPanel* m_panel = nullptr;
    int32_t m_kind = -1;
    float m_allowance = 0;
    float m_idleTime = 0;
    TolvEngine::InstanceHandle m_effectLayer;
    bool m_finished = false;
    int32_t m_cleared = 0;
};

// The engraving board: one of three inscriptions is chosen, then traced
// with the tool's tip.
class ClearingJewelerBoard : public ClearingBoard {
    TOLV_DECLARE_RCLASS(ClearingJewelerBoard)
    TOLV_DECLARE_LUA_CLASS(ClearingJewelerBoard)

public:
    ClearingJewelerBoard();

    int GetLayerCount() override { return 1; }
    int32_t GetToolCharge() override { return m_jewelerCharge; }
    int GetBrushRadius() override { return 8; }
    void MoveToolToCursor() override;
    virtual void ApplyInscription(int choice);

    void CompleteScene() override;
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdateState(int32_t state) override;
    void OnButtonClick(TolvEngine::Button* button) override;

    int32_t GetJewelerCharge() const { return m_jewelerCharge; }

private:
    int32_t m_jewelerCharge = 0;
};
