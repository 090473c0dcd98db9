#pragma once
// The find-list central panels of hidden-object scenes: each lays out its
// rows from its own row templates and shows the count of items still to win.
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/FindList.h"

// The shared behaviour; each variant gives its layout.
class ISpyListPanel : public CentralPanel {
public:
    // The colour of the items counter (red, green, blue bytes).
    static constexpr uint32_t kCounterColor = 0xBF1D4F;

    void OnUpdate(TolvEngine::InstanceHandle handle) override;

protected:
    virtual FindList::Layout GetLayout() const = 0;
    void OnPanelLoad() override;
};

class ISpyCentralPanel : public ISpyListPanel {
    TOLV_DECLARE_RCLASS(ISpyCentralPanel)
    TOLV_DECLARE_LUA_CLASS(ISpyCentralPanel)
protected:
    FindList::Layout GetLayout() const override;
};

class ISpyImgTextCentralPanel : public ISpyListPanel {
    TOLV_DECLARE_RCLASS(ISpyImgTextCentralPanel)
    TOLV_DECLARE_LUA_CLASS(ISpyImgTextCentralPanel)
protected:
    FindList::Layout GetLayout() const override;
};

class ISpyImgCounterTextCentralPanel : public ISpyListPanel {
    TOLV_DECLARE_RCLASS(ISpyImgCounterTextCentralPanel)
    TOLV_DECLARE_LUA_CLASS(ISpyImgCounterTextCentralPanel)
public:
    int32_t GetListKind() override { return 1; }
protected:
    FindList::Layout GetLayout() const override;
};

class ISpyImgCounterText7CentralPanel : public ISpyListPanel {
    TOLV_DECLARE_RCLASS(ISpyImgCounterText7CentralPanel)
    TOLV_DECLARE_LUA_CLASS(ISpyImgCounterText7CentralPanel)
public:
    int32_t GetListKind() override { return 2; }
protected:
    FindList::Layout GetLayout() const override;
};

class ISpyDictionaryCentralPanel : public ISpyListPanel {
    TOLV_DECLARE_RCLASS(ISpyDictionaryCentralPanel)
    TOLV_DECLARE_LUA_CLASS(ISpyDictionaryCentralPanel)
protected:
    FindList::Layout GetLayout() const override;
    void OnPanelLoad() override;
};
