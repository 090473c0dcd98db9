/*
 * Shows stored or authored content in three independent screens: links read from XML, credits
 * pages animated by a small state machine, and rows of scores. The links are read once, in the
 * constructor, and looked up by button name on a click. The credits are set up in OnLoad and then
 * advanced by Update, with OnMouseUp only shortening a hold. The score rows are filled once, in
 * OnLoad, and do not follow later changes.
 */
#include "game/shell/dialogs/InfoDialogs.h"

#include "engine/core/Log.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/records/HighScores.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(MoreGamesDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(CreditsDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(HighScoresDialog)

namespace {

// Without a time manager no time passes, so the credits' wait and hold would not run out by
// themselves.
float FrameSeconds() {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetStepSeconds(kSystemTime) : 0.0f;
}

} // namespace

// --- More games ------------------------------------------------------------

MoreGamesDialog::MoreGamesDialog() {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(kLinksFile) : nullptr;
    if (!root) {
        Log(kLogXml, "%ls: missing or unreadable; no other games are linked", kLinksFile);
        return;
    }
    std::vector<XmlNode*> urls;
    root->FindChildren(u"URL", urls);
    for (const XmlNode* url : urls) {
        WString name, address;
        if (!url->GetAttribute(u"name", name) || !url->GetAttribute(u"url", address)) {
            Log(kLogXml, "%ls: a URL element without \"name\" or \"url\" is skipped", kLinksFile);
            continue;
        }
        // A name already in the map is let through even when the map is full, since it replaces an
        // address and adds nothing: with 256 links, a repeated name still updates its entry, while
        // the first new name ends the reading. Among duplicates the last one read wins.
        if (m_links.size() >= kMaxLinks && !m_links.count(name)) {
            Log(kLogXml, "%ls: more than %u links; the rest are ignored", kLinksFile, unsigned(kMaxLinks));
            break;
        }
        m_links[name] = address;
    }
}

void MoreGamesDialog::OnLoad(InstanceHandle handle) {
    // OnLoad can be called with handles other than the dialog's own, hence the comparison. Without
    // a link named "more" its button would have nothing to open, so it is hidden and also takes no
    // input.
    if (handle == GetMovieHandle() && !m_links.count(u"more")) {
        if (Component* more = GetComponent(u"more")) {
            more->SetVisible(false);
            more->SetEnabled(false);
            more->SetInputEnabled(false);
        }
    }
    Screen::OnLoad(handle);
}

void MoreGamesDialog::OnScreenLoad() { AddGlobalInputHandler(GetMovieHandle()); }

void MoreGamesDialog::OnButtonClick(Button* button) {
    if (!button) return;
    if (button->GetName() == u"cancelButton") {
        Close(false);
        return;
    }
    // Button names are the map's keys, so a button without a link, or with an empty address, does
    // nothing. "cancelButton" is tested earlier, so a link of that name could not be opened.
    const auto link = m_links.find(button->GetName());
    if (link != m_links.end() && !link->second.empty()) GetDialogsHost().OpenLink(link->second);
}

// --- Credits ---------------------------------------------------------------

void CreditsDialog::OnLoad(InstanceHandle handle) {
    Screen::OnLoad(handle);
    if (handle != GetMovieHandle()) return;
    SetPosition(GetLocalX(), kTop);
    // An instance with another name is still positioned but keeps page index -1, which makes
    // Update leave its pages alone.
    if (GetName() != u"CreditsDialog") return;
    m_credits.clear();
    // Pages are collected up to the first missing number: with credits0, credits1 and credits3,
    // only the first two are shown. Each starts transparent, because Update changes the opacity of
    // one page at a time.
    for (int32_t i = 0;; ++i) {
        const InstanceHandle page = GetChildByName(FormatW(u"credits%d", i));
        Instance_Base* instance = page.GetMovie<Instance_Base>();
        if (!instance) break;
        instance->SetOpacity(0);
        m_credits.push_back(page);
    }
    m_pageIndex = 0;
    m_timer = kFirstWaitSeconds;
    m_phase = kWait;
}

// The phases run from the first wait to fade in, hold and fade out, then straight back to fade in
// for the next page. Waits and holds count seconds, while fades move by a fixed step per call, so
// their length depends on the update rate: about 50 calls to appear and 67 to disappear.
void CreditsDialog::Update() {
    Screen::Update();
    if (m_pageIndex == -1) return;
    Instance_Base* page = size_t(m_pageIndex) < m_credits.size() ? m_credits[size_t(m_pageIndex)].GetMovie<Instance_Base>()
                                                                  : nullptr;
    switch (m_phase) {
    case kWait:
        m_timer -= FrameSeconds();
        if (m_timer <= 0) m_phase = kFadeIn;
        break;
    case kFadeIn:
        if (!page) break;
        // The sum is tested before it is stored, so the opacity ends at exactly 1 and does not
        // overshoot; the fade out does the same at 0.
        if (page->GetOpacityValue() + kFadeInStep >= 1.0f) {
            page->SetOpacity(1.0f);
            m_timer = kHoldSeconds;
            m_phase = kHold;
        } else {
            page->SetOpacity(page->GetOpacityValue() + kFadeInStep);
        }
        break;
    case kHold:
        m_timer -= FrameSeconds();
        if (m_timer <= 0) m_phase = kFadeOut;
        break;
    case kFadeOut:
        if (!page) break;
        if (page->GetOpacityValue() - kFadeOutStep <= 0.0f) {
            page->SetOpacity(0.0f);
            m_phase = kFadeIn;
            // The index wraps after the last page: with three pages, 2 becomes (2 + 1) % 3 = 0.
            // The empty check avoids a modulo by zero.
            m_pageIndex = m_credits.empty() ? 0 : int32_t((size_t(m_pageIndex) + 1) % m_credits.size());
        } else {
            page->SetOpacity(page->GetOpacityValue() - kFadeOutStep);
        }
        break;
    default: break;
    }
}

void CreditsDialog::OnMouseUp(InstanceHandle handle, int32_t button) {
    Screen::OnMouseUp(handle, button);
    // The phase is left to the next Update, which finds the timer at or below zero and starts the
    // fade out. Clicks in other phases change nothing here.
    if (m_phase == kHold) m_timer = 0;
}

// --- High scores -----------------------------------------------------------

void HighScoresDialog::OnLoad(InstanceHandle handle) {
    Screen::OnLoad(handle);
    if (handle != GetMovieHandle()) return;
    IProfileMgr* store = IProfileMgr::GetInstance();
    if (!store || store->GetGlobalInfos().empty()) return;
    // The scores are expected as the first global record; if that has another type, the cast gives
    // null and the rows stay as they were.
    const auto* scores = dynamic_cast<const HighScores*>(store->GetGlobalInfos().front().get());
    if (!scores) return;
    int32_t row = 0;
    for (const auto& entry : scores->m_ScoreList) {
        ++row;
        SetChildText(this, FormatW(u"name%d", row), FormatW(u"%d. %s", row, entry->m_Name.c_str()));
        SetChildText(this, FormatW(u"gameMode%d", row), entry->m_GameMode);
        // The time is split as seconds into hours and two-digit minutes, dropping the rest: 3725
        // gives 3725 / 3600 = 1 and 125 / 60 = 2, shown as "1 : 02".
        SetChildText(this, FormatW(u"score%d", row),
                     FormatW(u"%d : %.2d", int(entry->m_Time / 3600), int(entry->m_Time % 3600 / 60)));
    }
}
